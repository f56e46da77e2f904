#pragma once
// The one check of every option that names a time server (the game's --ntp-server and the
// `time` tool's): a plain host name or IPv4 address. An empty name is refused rather than
// read as "the default server", so that a script passing an unset variable learns of it.

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

// Empty when `host` can be a time server name or IPv4 address; else the reason.
inline std::string CheckNtpServerHost(std::string_view host) {
    if (host.empty()) return "the time server name is empty";
    if (host.size() > 253) return "the time server name is longer than 253 characters";
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_';
        if (!allowed) return "the time server name may hold only letters, digits, '.', '-' and '_'";
    }
    if (host.front() == '.' || host.front() == '-')
        return "the time server name must start with a letter or digit";
    return {};
}

inline CLI::Validator NtpServerHost() {
    return CLI::Validator(
        [](std::string& value) {
            const std::string problem = CheckNtpServerHost(value);
            return problem.empty() ? std::string() : problem + ": '" + value + "'";
        },
        "HOST", "NTP server");
}
