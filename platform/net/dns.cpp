#include "platform/net/dns.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace Platform {

namespace {

constexpr std::size_t MAX_HOST_NAME_LENGTH = 253;

// Letters, digits, '-', '.', '_' for names; ':' and '%' for IPv6 literals with a zone.
bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == ':' || c == '%';
}

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};

#ifdef __EMSCRIPTEN__
// The page has no resolver running beside it: a lookup ends at once, so there is nothing to stop.
int LookUpUnlessStopped(const std::string& name, const addrinfo& hints, const std::stop_token& stop,
                        addrinfo*& result) {
    if (stop.stop_requested()) return EAI_CANCELED;
    return getaddrinfo(name.c_str(), nullptr, &hints, &result);
}
#else
// One lookup the resolver runs on its own; everything it reads and writes lives here.
struct AsyncLookup {
    std::string name;
    addrinfo hints{};
    gaicb control{};
};

// Runs the resolver's asynchronous lookup and waits for it in short slices, giving up when a stop
// is requested. A lookup the resolver has already begun cannot be withdrawn; it still writes into
// its request when it ends, so that request is left to it: a few hundred bytes, once, at a stop.
int LookUpUnlessStopped(const std::string& name, const addrinfo& hints, const std::stop_token& stop,
                        addrinfo*& result) {
    if (stop.stop_requested()) return EAI_CANCELED;
    auto request = std::make_unique<AsyncLookup>();
    request->name = name;
    request->hints = hints;
    request->control.ar_name = request->name.c_str();
    request->control.ar_request = &request->hints;
    gaicb* list[] = {&request->control};
    if (const int status = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); status != 0) return status;
    for (;;) {
        const int status = gai_error(&request->control);
        if (status != EAI_INPROGRESS) {
            result = request->control.ar_result;
            return status;
        }
        if (stop.stop_requested()) {
            const int cancelled = gai_cancel(&request->control);
            if (cancelled == EAI_ALLDONE) {
                freeaddrinfo(request->control.ar_result);
            } else if (cancelled == EAI_NOTCANCELED) {
                static_cast<void>(request.release());  // the resolver still uses it
            }
            return EAI_CANCELED;
        }
        const timespec slice{0, 20'000'000};  // how long a stop may go unnoticed
        gai_suspend(list, 1, &slice);
    }
}

#endif

}  // namespace

HostLookup Dns::GetHostAddresses(std::string_view host, std::stop_token stop) {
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
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address instead of one per socket type
    addrinfo* raw = nullptr;
    const int status = stop.stop_possible() ? LookUpUnlessStopped(name, hints, stop, raw)
                                            : getaddrinfo(name.c_str(), nullptr, &hints, &raw);
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(raw);
    if (status == EAI_CANCELED) {
        lookup.error = "the lookup was cancelled";
        return lookup;
    }
    if (status != 0) {
        lookup.error = status == EAI_SYSTEM ? std::string(std::strerror(errno)) : gai_strerror(status);
        return lookup;
    }

    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        IpAddress address;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in v4{};
            std::memcpy(&v4, entry->ai_addr, sizeof v4);
            std::memcpy(address.bytes.data(), &v4.sin_addr, 4);
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 v6{};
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

}  // namespace Platform
