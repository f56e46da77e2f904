/*
 * Asks a time server for the current time, retrying until an answer comes or the attempts run out,
 * and prints the outcome. The subcommand's callback hands the parsed options to RunTimeCommand,
 * whose exit code it turns into the CLI11 exception that ends parsing. One optional tick count
 * drives everything after the loop: status, confidence, time source and exit code.
 */
#include "app/time_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "app/exit_status.hpp"
#include "app/ntp_server_host.hpp"
#include "app/number_option.hpp"
#include "framework/time/network_time_utility.hpp"
#include "framework/time/time_status.hpp"
#include "framework/time/unbiased_time.hpp"
#include "platform/clock/date_time.hpp"
#include "platform/clock/device_clock.hpp"
#include "platform/net/task_group.hpp"

namespace {

using Fennowcraft::NetworkTimeUtility;
using Fennowcraft::TimeStatus;

}  // namespace

int RunTimeCommand(const TimeCommandOptions& options, std::ostream& out, std::ostream& err) {
    const std::string server =
        options.ntpServer.empty() ? Fennowcraft::UnbiasedTime::DefaultNtpServer() : options.ntpServer;
    std::optional<std::int64_t> networkTicks;
    // This text survives only when maxRetry is below 1 and the loop never runs; the command line
    // admits 1 to 100.
    std::string lastFailure = "no attempt was made";
    // Declared outside the loop so that one group serves all attempts and outlives each attempt's
    // task.
    Platform::TaskGroup queries;

    // The first answer ends the loop. With maxRetry 3 and an answer on the second try, only
    // "attempt 1 of 3" is reported.
    for (int attempt = 1; attempt <= options.maxRetry && !networkTicks; ++attempt) {
        try {
            auto task = NetworkTimeUtility::QueryNetworkTime(server, options.port, options.timeout, queries);
            const NetworkTimeUtility::Answer& answer = task.Get();
            networkTicks = answer.ticks;
            if (!networkTicks) lastFailure = answer.failure;
        } catch (const std::exception& error) {
            // An exception counts as one failed attempt, so the next one still runs.
            lastFailure = error.what();
        }
        if (!networkTicks) {
            err << "attempt " << attempt << " of " << options.maxRetry << ": " << lastFailure << '\n';
        }
    }
    const TimeStatus status = networkTicks ? TimeStatus::Success : TimeStatus::Failed;
    const bool confidenceHigh = networkTicks.has_value();
    // Like the clock: without an answer, and with no time ever set, the device clock seeds the time.
    const Platform::DateTime utc = networkTicks
                                       ? Platform::DateTime(*networkTicks, Platform::DateTimeKind::Utc)
                                       : Platform::DeviceClock::UtcNow();

    out << "Time server: " << server << ':' << options.port << '\n'
        << "Status:      " << Fennowcraft::ToString(status) << '\n'
        << "Confidence:  " << (confidenceHigh ? "high (network time)" : "low (device clock)") << '\n'
        << "Local time:  " << utc.ToLocalTime().ToIsoString() << '\n'
        << "UTC time:    " << utc.ToIsoString() << '\n';
    // The report above is printed on failure too, showing the device clock's time.
    if (!networkTicks) {
        err << "error: could not get the time from '" << server << "' (" << options.maxRetry
            << " attempts): " << lastFailure << '\n';
        return ExitStatus::FAILURE;
    }
    return ExitStatus::SUCCESS;
}

void AddTimeCommand(CLI::App& app) {
    // CLI11 keeps references to these fields, so the callback's shared copy keeps them alive after
    // this function returns.
    auto options = std::make_shared<TimeCommandOptions>();
    CLI::App* command = app.add_subcommand("time", "Ask the time server once and print the trusted time");
    // default_str only changes the help text; the field stays empty until RunTimeCommand picks the
    // default server.
    command->add_option("--ntp-server", options->ntpServer, "Time server host name or address")
        ->default_str(Fennowcraft::UnbiasedTime::DefaultNtpServer())
        ->check(NtpServerHost());
    command->add_option("--ntp-port", options->port, "Time server UDP port")
        ->capture_default_str()
        ->transform(NumberIn(1, 65535));
    command->add_option("--timeout", options->timeout, "Seconds to wait for each reply")
        ->capture_default_str()
        ->transform(NumberIn(0.001f, 60.0f));
    command->add_option("--retries", options->maxRetry, "Attempts before giving up")
        ->capture_default_str()
        ->transform(NumberIn(1, 100));
    command->callback([options] {
        const int code = RunTimeCommand(*options, std::cout, std::cerr);
        if (code == 0) throw CLI::Success();
        throw CLI::RuntimeError(code);
    });
}
