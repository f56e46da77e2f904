#pragma once
// An IPv4 or IPv6 host address, as the name lookup returns it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

enum class AddressFamily : std::uint8_t { IPv4, IPv6 };

struct IpAddress {
    AddressFamily family = AddressFamily::IPv4;
    // Network byte order; an IPv4 address uses the first four bytes, the rest stay zero.
    std::array<std::uint8_t, 16> bytes{};

    static IpAddress V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        IpAddress address;
        address.bytes[0] = a;
        address.bytes[1] = b;
        address.bytes[2] = c;
        address.bytes[3] = d;
        return address;
    }
    static IpAddress Loopback() { return V4(127, 0, 0, 1); }

    // A numeric address in dotted-quad or IPv6 text form; none for anything else.
    static std::optional<IpAddress> Parse(std::string_view text);
    // Dotted quad, or the compressed IPv6 form.
    std::string ToString() const;

    bool operator==(const IpAddress&) const = default;
};

}  // namespace Platform
