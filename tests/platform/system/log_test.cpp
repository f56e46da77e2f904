/*
 * Tests the static logger by writing lines and comparing the captured text with the exact output
 * expected. Filter, debug channel and stack trace modes are shared by the whole process, so
 * whatever a test changes has to be undone before the next one runs. The fixture or a scope guard
 * does that.
 */
#include "platform/system/log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Platform::Log;
using Platform::LogKind;
using Platform::StackTraceMode;

class LogTest : public ::testing::Test {
protected:
    // Resets just the two settings these tests change; a test that alters another kind's trace
    // mode must restore it here as well.
    void TearDown() override {
        Log::SetFilter(LogKind::Log);
        Log::SetStackTraceMode(LogKind::Error, StackTraceMode::ScriptOnly);
    }
    Platform::ScopedLogCapture _capture;
};

TEST_F(LogTest, WritesTagColonMessageOnOneLine) {
    Log::Write(LogKind::Log, "[LEVEL]", "Enemies: 4");
    // With an empty tag the ": " separator goes too, so the line starts with the message itself.
    Log::Write(LogKind::Log, "", "[Debug Only] untagged");
    EXPECT_EQ(_capture.Text(), "[LEVEL]: Enemies: 4\n[Debug Only] untagged\n");
}

TEST_F(LogTest, DebugChannelWritesOnlyWhileOnWhateverTheFilter) {
    Log::Debug("MainLoader", "Loading 10%");
    EXPECT_EQ(_capture.Text(), "");
    {
        const Platform::ScopedDebugChannel debug;
        // This filter would drop an ordinary Log line, yet the 50% line must appear: the channel
        // alone decides.
        Log::SetFilter(LogKind::Error);
        Log::Debug("MainLoader", "Loading 50%");
    }
    EXPECT_FALSE(Log::DebugChannel());
    Log::Debug("MainLoader", "Loading 60%");
    EXPECT_EQ(_capture.Text(), "MainLoader: Loading 50%\n");
}

TEST_F(LogTest, FilterPassesKindsUpToItsVerbosityAndAlwaysExceptions) {
    struct Case {
        LogKind filter;
        LogKind kind;
        bool passes;
    };
    // Assert is blocked under an Error filter, so it counts as more verbose than Error. Value 9
    // names no kind and is refused.
    const Case cases[] = {
        {LogKind::Log, LogKind::Log, true},
        {LogKind::Log, LogKind::Error, true},
        {LogKind::Warning, LogKind::Log, false},
        {LogKind::Warning, LogKind::Warning, true},
        {LogKind::Error, LogKind::Assert, false},
        {LogKind::Error, LogKind::Error, true},
        {LogKind::Error, LogKind::Exception, true},
        {LogKind::Exception, LogKind::Error, false},
        {LogKind::Exception, LogKind::Exception, true},
        {LogKind::Warning, static_cast<LogKind>(9), false},
    };
    for (const Case& c : cases) {
        Log::SetFilter(c.filter);
        EXPECT_EQ(Log::Passes(c.kind), c.passes)
            << static_cast<int>(c.filter) << " / " << static_cast<int>(c.kind);
    }
    Log::SetFilter(LogKind::Error);
    Log::Write(LogKind::Warning, "t", "dropped");
    EXPECT_EQ(_capture.Text(), "");
}

TEST_F(LogTest, FullStackTraceModeAppendsFramesOnlyForItsKind) {
    Log::SetStackTraceMode(LogKind::Error, StackTraceMode::Full);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Error), StackTraceMode::Full);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Log), StackTraceMode::ScriptOnly);
    // A kind outside the enum must give None.
    EXPECT_EQ(Log::GetStackTraceMode(static_cast<LogKind>(-1)), StackTraceMode::None);

    Log::Write(LogKind::Log, "t", "plain");
    EXPECT_EQ(_capture.Text(), "t: plain\n");
    _capture.Clear();
    Log::Write(LogKind::Error, "t", "traced");
    const std::string text = _capture.Text();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the frame text open.
    EXPECT_EQ(text.rfind("t: traced\n  at ", 0), 0U) << text;
}

TEST_F(LogTest, ExceptionTextNamesTheTypeAndNestedCauses) {
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            // The thrown object has a library type derived from runtime_error, so the outer name
            // is matched loosely, while the inner one is matched in full.
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        const std::string text = Log::ExceptionText(e);
        EXPECT_NE(text.find("runtime_error"), std::string::npos) << text;
        EXPECT_NE(text.find(": outer\n ---> std::out_of_range: inner"), std::string::npos) << text;
    }
}

}  // namespace
