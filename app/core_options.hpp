#pragma once
// Options of the game binary that reach the framework core:
//   --ntp-server HOST   time server of the trusted clock; wins over the Core asset's `ntpServer`

#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// Adds `--ntp-server HOST` to `app`. When given, the host becomes Core's time-server override
// and the clock's default server (both before the Core boots). A host that is not a plain name
// or address (empty, blanks, other characters, longer than 253) is refused by the parser with a
// clear message.
CLI::Option* AddCoreOptions(CLI::App& app);

// Empty when `host` can be a time server name or IPv4 address; else the reason.
std::string CheckNtpServerHost(std::string_view host);

// Makes `host` the time server of Core and of the clock (what the option does once parsed).
void ApplyNtpServer(const std::string& host);
