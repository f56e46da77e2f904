#pragma once
// Host name lookup through the system's resolver.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/ip_address.hpp"

namespace Platform {

struct HostLookup {
    // In the resolver's order (its address-selection rules decide whether IPv6 comes first).
    std::vector<IpAddress> addresses;
    // Why the lookup failed; empty on success. A success always has at least one address.
    std::string error;

    bool Ok() const { return error.empty(); }
};

class Dns {
public:
    // Resolves a host name or numeric address to its IPv4 and IPv6 addresses. Blocks for as long as
    // the resolver takes (seconds when its servers do not answer): call it off the main thread.
    // A stop requested on `stop` ends the wait within a few hundredths of a second, as a failed
    // lookup. Names that cannot be host names (empty, longer than 253 characters, or with
    // characters other than letters, digits and "-._:%") fail without asking the resolver.
    static HostLookup GetHostAddresses(std::string_view host, std::stop_token stop = {});
};

}  // namespace Platform
