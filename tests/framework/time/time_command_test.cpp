/*
 * Runs the time command against a loopback NTP responder and checks its exit code and the text it
 * writes. Two tests call RunTimeCommand directly with string streams, one with a server that
 * answers and one with a server that stays silent. The last goes through CLI11 parsing, where the
 * exit code has to come back as a ParseError.
 */
#include "app/time_command.hpp"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>
#include <string>

#include "ntp_responder.hpp"
#include "platform/clock/date_time.hpp"

namespace Fennowcraft {
namespace {

using Testing::NtpResponder;
using Testing::Packet;
using Testing::ServerFields;
using Testing::ServerReply;

TEST(TimeCommand, PrintsTheServerTimeWithHighConfidence) {
    ServerFields fields;  // the day after the build day, 00:00:00 UTC
    const std::string day = Platform::DateTime(Testing::TicksOf(fields.seconds), Platform::DateTimeKind::Utc)
                                .ToIsoString()
                                .substr(0, 10);
    // The lambda holds `fields` by reference and runs on the responder's thread; `fields` is
    // declared first, so it outlives the server, whose destructor joins that thread.
    NtpResponder server([&](const Packet& request) { return ServerReply(request, fields); });
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunTimeCommand({"127.0.0.1", server.Port(), 2.0f, 3}, out, err);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("Status:      Success"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Confidence:  high"), std::string::npos) << out.str();
    // The match stops at the dot, so the fraction of a second may vary, but the second itself must
    // be 00.
    EXPECT_NE(out.str().find("UTC time:    " + day + "T00:00:00."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Local time:  "), std::string::npos);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST(TimeCommand, RetriesThenFailsWithAClearMessageAndTheDeviceTime) {
    NtpResponder server([](const Packet&) { return std::nullopt; });  // never answers
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunTimeCommand({"127.0.0.1", server.Port(), 0.05f, 2}, out, err);
    EXPECT_NE(code, 0);
    // The responder counts a request before it asks for a reply, so unanswered attempts count too.
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_NE(out.str().find("Status:      Failed"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Confidence:  low"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("attempt 2 of 2: no reply"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("error: could not get the time from '127.0.0.1'"), std::string::npos)
        << err.str();
}

TEST(TimeCommand, SubcommandEndsTheParseWithItsExitCode) {
    NtpResponder silent([](const Packet&) { return std::nullopt; });
    CLI::App app{"test"};
    AddTimeCommand(app);
    const std::string port = std::to_string(silent.Port());
    // argv keeps only the pointer from c_str(), so `port` must stay alive and unchanged through
    // the parse.
    const char* argv[] = {"zombie-horde", "time",      "--ntp-server", "127.0.0.1", "--ntp-port",
                          port.c_str(),   "--timeout", "0.05",         "--retries", "1"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Only the catch below replaces -1, so a parse that returns normally fails the check for 1.
    int code = -1;
    try {
        app.parse(static_cast<int>(std::size(argv)), argv);
    } catch (const CLI::ParseError& error) {
        code = app.exit(error);
    }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << err;

    CLI::App bad{"test"};
    AddTimeCommand(bad);
    // 70000 is above 65535, the highest UDP port, so the parse itself must refuse it.
    const char* badArgv[] = {"zombie-horde", "time", "--ntp-port", "70000"};
    EXPECT_THROW(bad.parse(static_cast<int>(std::size(badArgv)), badArgv), CLI::ValidationError);
}

}  // namespace
}  // namespace Fennowcraft
