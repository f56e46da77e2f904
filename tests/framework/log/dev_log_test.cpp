/*
 * Drives the logger through its public calls and checks both places where a severe line ends up:
 * the text in the platform log and the event raised to subscribed handlers. The fixture captures
 * the platform text and subscribes one recording handler, so a test can compare the two after each
 * call. Tag building and formatting depend on their arguments alone and are tested without the
 * fixture.
 */
#include "framework/log/dev_log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/format/culture.hpp"
#include "platform/system/app_identity.hpp"

namespace {

using Fennowcraft::DevLog;
using Fennowcraft::LogKind;

// Holds copies of one event's arguments, because the handler receives the strings by reference.
struct SevereLine {
    LogKind kind;
    std::string tag;
    std::string message;
};

// Captures platform output and severe-log events; the app id is fixed before the tag is first
// computed (the tag is cached for the whole run).
class DevLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::AppIdentity::SetApplicationId("com.fennowcraft.zombiehorde");
        Platform::Culture::SetCurrent(Platform::Culture::Invariant());
        // The lambda captures this, so the token is kept to remove the handler before the fixture
        // is destroyed.
        _token = DevLog::OnSevereLog().Add(
            [this](LogKind kind, const std::string& tag, const std::string& message) {
                _events.push_back({kind, tag, message});
            });
    }
    void TearDown() override {
        DevLog::OnSevereLog().Remove(_token);
        Platform::Culture::ResetCurrent();
    }

    Platform::ScopedLogCapture _capture;
    std::vector<SevereLine> _events;
    Platform::EventToken _token;
};

TEST(DevLogTag, IsTheUpperCasedLastDottedPart) {
    struct Case {
        const char* id;
        const char* tag;
    };
    // Without a dot the whole id becomes the tag; in "a.b." nothing follows the last dot, so the
    // tag is empty.
    for (const Case& c : {Case{"com.maker.game", "GAME"}, Case{"solo", "SOLO"}, Case{"a.b.", ""},
                          Case{"", ""}, Case{"org.x.Zombie9_h", "ZOMBIE9_H"}}) {
        EXPECT_EQ(DevLog::MakeTag(c.id), c.tag) << c.id;
    }
}

TEST_F(DevLogTest, SevereKindsReachPlatformAndHandlersOthersAreDiscarded) {
    DevLog::Log("Core", "info");
    DevLog::LogWarning("Core", "warn");
    DevLog::Log(static_cast<LogKind>(7), "Core", "out of range");
    EXPECT_EQ(_capture.Text(), "");
    EXPECT_TRUE(_events.empty());

    DevLog::LogError("Core", "broken");
    DevLog::Log(LogKind::Assert, "", "no category");
    // An empty category keeps its pair of brackets, so the line layout stays the same.
    EXPECT_EQ(_capture.Text(), "[ZOMBIEHORDE][Core]: broken\n[ZOMBIEHORDE][]: no category\n");
    ASSERT_EQ(_events.size(), 2U);
    EXPECT_EQ(_events[0].kind, LogKind::Error);
    EXPECT_EQ(_events[0].tag, "[ZOMBIEHORDE][Core]");
    EXPECT_EQ(_events[0].message, "broken");
    EXPECT_EQ(_events[1].kind, LogKind::Assert);
    EXPECT_EQ(_events[1].tag, "[ZOMBIEHORDE][]");
}

TEST_F(DevLogTest, ExceptionsAlwaysReachThePlatformLogWithTheirFullText) {
    Platform::Log::SetFilter(LogKind::Exception);  // passes nothing but exceptions
    // The filter acts on the platform text alone: this line is missing there but still reaches the
    // handler, which is why two events stand against one printed line.
    DevLog::LogError("Save", "dropped by the platform filter");
    DevLog::LogException("Save", std::runtime_error("disk gone"));
    // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once and would
    // skip this call.
    Platform::Log::SetFilter(LogKind::Log);

    // An exception is printed without the tag, though its event carries one.
    EXPECT_EQ(_capture.Text(), "std::runtime_error: disk gone\n");
    ASSERT_EQ(_events.size(), 2U);
    EXPECT_EQ(_events[1].kind, LogKind::Exception);
    EXPECT_EQ(_events[1].tag, "[ZOMBIEHORDE][Save]");
    EXPECT_EQ(_events[1].message, "std::runtime_error: disk gone");
}

TEST_F(DevLogTest, HandlerErrorsPropagateAndRemovedHandlersAreNotCalled) {
    const auto thrower = DevLog::OnSevereLog().Add(
        [](LogKind, const std::string&, const std::string&) { throw std::logic_error("handler"); });
    EXPECT_THROW(DevLog::LogError("Core", "x"), std::logic_error);
    DevLog::OnSevereLog().Remove(thrower);
    EXPECT_NO_THROW(DevLog::LogError("Core", "y"));
    // Both "x" and "y" were recorded, so the throwing handler did not keep the fixture's own
    // handler from seeing "x".
    EXPECT_EQ(_events.size(), 2U);
}

TEST_F(DevLogTest, FormattedErrorsPrintTheFormattedMessageOnce) {
    DevLog::LogError("Core", "Service of type {0} could not be found!", "UserConsentService");
    EXPECT_EQ(_capture.Text(),
              "[ZOMBIEHORDE][Core]: Service of type UserConsentService could not be found!\n");
    ASSERT_EQ(_events.size(), 1U);
    EXPECT_EQ(_events[0].kind, LogKind::Error);
    EXPECT_EQ(_events[0].tag, "[ZOMBIEHORDE][Core]");
    EXPECT_EQ(_events[0].message, "Service of type UserConsentService could not be found!");

    DevLog::Log("Core", "discarded {0}", 1);
    DevLog::Log(LogKind::Assert, "Core", "{0}+{1}", 1, 2.5);
    // The discarded call adds no event, which puts the assert at index 1.
    EXPECT_EQ(_events.size(), 2U);
    EXPECT_EQ(_events[1].message, "1+2.5");
}

TEST(DevLogFormatSafely, TurnsBadFormatsIntoFallbackTextsThatKeepTheFormat) {
    const Platform::FormatArg one[] = {Platform::FormatArg("x")};
    EXPECT_EQ(DevLog::FormatSafely("a {0} b", DevLog::Args(one)), "a x b");

    const std::string pastEnd = DevLog::FormatSafely("only {1}", DevLog::Args(one));
    // rfind with position 0 tests for a prefix, so the exception's own wording after it is left
    // open.
    EXPECT_EQ(pastEnd.rfind("only {1} (FORMAT EXCEPTION: ", 0), 0U) << pastEnd;
    const std::string broken = DevLog::FormatSafely("broken {0", DevLog::Args(one));
    EXPECT_EQ(broken.rfind("broken {0 (FORMAT EXCEPTION: ", 0), 0U) << broken;

    // A missing argument list is reported with a different marker than an index past the end of a
    // list that exists.
    const std::string noArgs = DevLog::FormatSafely("fmt {0}", std::nullopt);
    EXPECT_EQ(noArgs.rfind("fmt {0} (ARGUMENT NULL EXCEPTION: ", 0), 0U) << noArgs;
    const std::string noFormat = DevLog::FormatSafely(std::nullopt, DevLog::Args(one));
    EXPECT_EQ(noFormat.rfind("(ARGUMENT NULL EXCEPTION: ", 0), 0U) << noFormat;
    EXPECT_EQ(noFormat.back(), ')');
}

}  // namespace
