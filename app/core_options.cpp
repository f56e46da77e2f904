#include "app/core_options.hpp"

#include <CLI/CLI.hpp>

#include "framework/core/core.hpp"
#include "framework/time/unbiased_time.hpp"

std::string CheckNtpServerHost(std::string_view host) {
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

void ApplyNtpServer(const std::string& host) {
    Fennowcraft::Core::SetNtpServerOverride(host);
    Fennowcraft::UnbiasedTime::SetDefaultNtpServer(host);
}

CLI::Option* AddCoreOptions(CLI::App& app) {
    const CLI::Validator host(
        [](std::string& value) {
            const std::string problem = CheckNtpServerHost(value);
            return problem.empty() ? std::string() : problem + ": '" + value + "'";
        },
        "HOST", "NTP server");
    return app
        .add_option_function<std::string>("--ntp-server", &ApplyNtpServer,
                                          "Time server of the trusted clock (host name or IPv4 address)")
        ->type_name("HOST")
        ->check(host);
}
