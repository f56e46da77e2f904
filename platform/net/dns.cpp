#include "platform/net/dns.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

constexpr std::size_t MAX_HOST_NAME_LENGTH = 253;

// Letters, digits, '-', '.', '_' for names; ':' and '%' for IPv6 literals with a zone.
bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == ':' || c == '%';
}

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};

} // namespace

HostLookup Dns::GetHostAddresses(std::string_view host) {
    HostLookup lookup;
    if (host.empty()) {
        lookup.error = "empty host name";
        return lookup;
    }
    if (host.size() > MAX_HOST_NAME_LENGTH || !std::all_of(host.begin(), host.end(), IsHostNameCharacter)) {
        lookup.error = "not a valid host name";
        return lookup;
    }

    const std::string name(host);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address instead of one per socket type
    addrinfo* raw = nullptr;
    const int status = getaddrinfo(name.c_str(), nullptr, &hints, &raw);
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(raw);
    if (status != 0) {
        lookup.error = status == EAI_SYSTEM ? std::string(std::strerror(errno)) : gai_strerror(status);
        return lookup;
    }

    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        IpAddress address;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in v4 {};
            std::memcpy(&v4, entry->ai_addr, sizeof v4);
            std::memcpy(address.bytes.data(), &v4.sin_addr, 4);
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 v6 {};
            std::memcpy(&v6, entry->ai_addr, sizeof v6);
            address.family = AddressFamily::IPv6;
            std::memcpy(address.bytes.data(), &v6.sin6_addr, 16);
        } else {
            continue;
        }
        if (std::find(lookup.addresses.begin(), lookup.addresses.end(), address) == lookup.addresses.end()) {
            lookup.addresses.push_back(address);
        }
    }
    if (lookup.addresses.empty()) lookup.error = "no address for host";
    return lookup;
}

} // namespace Platform
