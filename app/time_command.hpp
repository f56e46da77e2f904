#pragma once
// `zombie-horde time`: one sync cycle of the unbiased clock without a scene. It asks the time
// server (retrying like the clock does), falls back to the device clock when no answer comes, and
// prints the status, the confidence and the resulting local and UTC time.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

struct TimeCommandOptions {
    std::string ntpServer;  // empty: the clock's default server
    int port = 123;
    float timeout = 5.0f;  // seconds per attempt
    int maxRetry = 3;      // attempts
};

// Runs the cycle and prints to `out`; failures of attempts and the final error go to `err`.
// Returns 0 when the server answered, 1 when it could not be reached.
int RunTimeCommand(const TimeCommandOptions& options, std::ostream& out, std::ostream& err);

// Adds the `time` subcommand (options --ntp-server, --ntp-port, --timeout, --retries). Once parsed it
// runs and ends the parse with CLI::Success or CLI::RuntimeError carrying the exit code, so a
// `CLI11_PARSE` (or `app.exit(error)`) in main returns that code without starting the game.
void AddTimeCommand(CLI::App& app);
