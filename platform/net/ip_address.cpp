/*
 * Converts addresses between text and bytes through inet_pton and inet_ntop, trying IPv4 before
 * IPv6 when it reads text.
 */
#include "platform/net/ip_address.hpp"

#include <arpa/inet.h>

#include <cstring>

namespace Platform {

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string terminated(text);
    IpAddress address;
    if (inet_pton(AF_INET, terminated.c_str(), address.bytes.data()) == 1) return address;
    address.family = AddressFamily::IPv6;
    if (inet_pton(AF_INET6, terminated.c_str(), address.bytes.data()) == 1) return address;
    return std::nullopt;
}

std::string IpAddress::ToString() const {
    char text[INET6_ADDRSTRLEN]{};
    const int familyCode = family == AddressFamily::IPv4 ? AF_INET : AF_INET6;
    if (inet_ntop(familyCode, bytes.data(), text, sizeof text) == nullptr) return {};
    return text;
}

}  // namespace Platform
