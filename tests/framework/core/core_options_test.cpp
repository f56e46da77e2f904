/*
 * Checks the --ntp-server option by parsing argument lists with a fresh CLI::App each time. An
 * accepted host reaches two static settings, the Core override and the default server of
 * UnbiasedTime; a refused one leaves the override empty and gives a readable error.
 */
#include "app/core_options.hpp"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "framework/core/core.hpp"
#include "framework/time/unbiased_time.hpp"

namespace {

class CoreOptions : public ::testing::Test {
protected:
    // Both settings are static and outlive the test, so they are reset here; an empty text brings
    // back the built-in default server.
    ~CoreOptions() override {
        Fennowcraft::Core::SetNtpServerOverride("");
        Fennowcraft::UnbiasedTime::SetDefaultNtpServer("");
    }

    // Parses `args` (after the program name); the error text, or empty on success.
    static std::string Parse(std::vector<std::string> args) {
        CLI::App app{"test"};
        AddCoreOptions(app);
        // CLI11's vector overload of parse takes arguments from the back, so they must be handed
        // over in reverse order.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
            app.parse(reversed);
        } catch (const CLI::ParseError& error) {
            return error.what();
        }
        return {};
    }
};

TEST_F(CoreOptions, NtpServerOverridesCoreAndTheClockDefault) {
    EXPECT_EQ(Parse({}), "");
    EXPECT_EQ(Fennowcraft::Core::NtpServerOverride(), "");
    EXPECT_EQ(Fennowcraft::UnbiasedTime::DefaultNtpServer(), Fennowcraft::UnbiasedTime::DEFAULT_NTP_SERVER);

    EXPECT_EQ(Parse({"--ntp-server", "time.example.org"}), "");
    EXPECT_EQ(Fennowcraft::Core::NtpServerOverride(), "time.example.org");
    EXPECT_EQ(Fennowcraft::UnbiasedTime::DefaultNtpServer(), "time.example.org");

    EXPECT_EQ(Parse({"--ntp-server=127.0.0.1"}), "");
    EXPECT_EQ(Fennowcraft::Core::NtpServerOverride(), "127.0.0.1");
}

TEST_F(CoreOptions, BadHostsAreRefusedWithAClearMessageAndChangeNothing) {
    // The rows cover an empty name, a blank, shell characters, a leading dash, a slash and a
    // control character.
    const char* bad[] = {"", "two words", "host;rm -rf", "-leading-dash", "a/b", "\x01"};
    for (const char* host : bad) {
        SCOPED_TRACE(host);
        const std::string error = Parse({"--ntp-server", host});
        EXPECT_NE(error.find("--ntp-server"), std::string::npos) << error;
        EXPECT_NE(error.find("time server name"), std::string::npos) << error;
        EXPECT_EQ(Fennowcraft::Core::NtpServerOverride(), "");
    }
    // 254 characters is one more than the limit of 253, so this probes the boundary itself.
    EXPECT_NE(Parse({"--ntp-server", std::string(254, 'a')}).find("longer than 253"), std::string::npos);
    EXPECT_NE(Parse({"--ntp-server"}), "") << "the option needs a value";
}

}  // namespace
