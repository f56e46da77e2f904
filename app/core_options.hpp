#pragma once
// Options of the game binary that reach the framework core:
//   --ntp-server HOST   time server of the trusted clock; wins over the Core asset's `ntpServer`

#include <string>

#include "app/ntp_server_host.hpp"  // CheckNtpServerHost, and the CLI declarations

// Adds `--ntp-server HOST` to `app`. When given, the host becomes Core's time-server override
// and the clock's default server (both before the Core boots). A host that is not a plain name
// or address (empty, blanks, other characters, longer than 253) is refused by the parser with a
// clear message.
CLI::Option* AddCoreOptions(CLI::App& app);

// Makes `host` the time server of Core and of the clock (what the option does once parsed).
void ApplyNtpServer(const std::string& host);
