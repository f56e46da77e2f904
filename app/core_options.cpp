/*
 * Ties the `--ntp-server` option to the framework, so that one checked host reaches both places
 * that hold a time server.
 */
#include "app/core_options.hpp"

#include <CLI/CLI.hpp>

#include "app/ntp_server_host.hpp"
#include "framework/core/core.hpp"
#include "framework/time/unbiased_time.hpp"

// Does not check the host itself; during parsing, NtpServerHost has refused bad names first.
void ApplyNtpServer(const std::string& host) {
    Fennowcraft::Core::SetNtpServerOverride(host);
    Fennowcraft::UnbiasedTime::SetDefaultNtpServer(host);
}

CLI::Option* AddCoreOptions(CLI::App& app) {
    return app
        .add_option_function<std::string>("--ntp-server", &ApplyNtpServer,
                                          "Time server of the trusted clock (host name or IPv4 address)")
        ->type_name("HOST")
        ->check(NtpServerHost());
}
