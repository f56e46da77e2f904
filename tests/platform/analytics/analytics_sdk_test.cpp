/*
 * Drives the analytics SDK through a headless world and checks its delayed start, its callbacks
 * and the file of JSON lines it appends reports to. Initialize only queues the start; a later
 * world step completes it and runs the waiting callbacks, and until then reports return false. The
 * SDK's state is static and can outlive a world, so the tests Reset it around themselves, while
 * the events file belongs to the world's data folder.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/codec/json.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/system/log.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Platform::AnalyticsSdk;
using Platform::OrderedJson;
using Platform::Testing::TestWorld;

// Parses one record per line, in file order; a file that cannot be opened gives an empty list.
std::vector<OrderedJson> ReadLines() {
    std::vector<OrderedJson> lines;
    std::ifstream in(AnalyticsSdk::EventsFile());
    for (std::string line; std::getline(in, line);) lines.push_back(OrderedJson::parse(line));
    return lines;
}

// Keeps the order in which the record was written, so tests can pin the order of fields as well as
// their presence.
std::vector<std::string> Keys(const OrderedJson& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Starts the SDK from its first Update, like a game component would.
class Starter : public Platform::Component {
public:
    // Zero means "not yet" in both counters, which works because the first step already counts as
    // frame 1.
    std::int64_t startedInFrame = 0;
    std::int64_t completedInFrame = 0;
    void Update() override {
        if (startedInFrame != 0) return;
        startedInFrame = Platform::Time::frameCount();
        AnalyticsSdk::Initialize([this] { completedInFrame = Platform::Time::frameCount(); });
        // The start must still be pending when the call returns, even though it was made in the
        // middle of a frame.
        EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    }
};

class AnalyticsSdkTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture's world before SetUp and destroys it after TearDown, so both
    // resets run while an engine exists.
    void SetUp() override { AnalyticsSdk::Reset(); }
    void TearDown() override { AnalyticsSdk::Reset(); }

    void InitializeNow() {
        AnalyticsSdk::Initialize();
        // One step is enough here because the request is made between frames; Starter asks during
        // a step and has to wait for the next one.
        _world.Step();
        ASSERT_TRUE(AnalyticsSdk::IsInitialized());
    }

    TestWorld _world;
};

TEST_F(AnalyticsSdkTest, InitialisationCompletesOnALaterFrame) {
    auto& starter = _world.CreateWith<Starter>("Starter");
    _world.Step();
    // Step 1 runs Update in frame 1, which queues the start; step 2 completes it, so the callback
    // records frame 2.
    EXPECT_EQ(starter.startedInFrame, 1);
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    _world.Step();
    EXPECT_TRUE(AnalyticsSdk::IsInitialized());
    EXPECT_EQ(starter.completedInFrame, 2);

    // Already initialised: the callback still waits for a frame, and runs once.
    int calls = 0;
    AnalyticsSdk::Initialize([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    // One step would run the callback; the other two show that it is not repeated.
    _world.Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnalyticsSdkTest, CallbacksRunInOrderAndOneFailureDoesNotStopTheRest) {
    std::vector<int> order;
    AnalyticsSdk::Initialize([&] { order.push_back(1); });
    AnalyticsSdk::Initialize([&] {
        // Recorded before the throw, so the 2 appears in the order even though this callback
        // fails.
        order.push_back(2);
        throw std::runtime_error("callback failed");
    });
    AnalyticsSdk::Initialize([&] { order.push_back(3); });
    // The capture has to be in place before the step, because the callbacks run there and not
    // inside Initialize.
    Platform::ScopedLogCapture log;
    _world.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(log.Text().find("callback failed"), std::string::npos);
}

TEST_F(AnalyticsSdkTest, ReportsBeforeInitialisationFailAndWriteNothing) {
    EXPECT_FALSE(AnalyticsSdk::ActivateApp());
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent("firstTimeMinutes", std::nullopt, {{"minute", 1}}));
    AnalyticsSdk::Initialize();
    // Without a step after Initialize the SDK still refuses reports, and the refusal does not
    // create the file either.
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent("firstTimeMinutes", std::nullopt, {{"minute", 1}}));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsSdk::EventsFile()));
}

TEST_F(AnalyticsSdkTest, EventsAreAppendedAsJsonLines) {
    InitializeNow();
    ASSERT_TRUE(AnalyticsSdk::ActivateApp());
    _world.Step(2);
    ASSERT_TRUE(AnalyticsSdk::LogAppEvent("firstTimeMinutes", std::nullopt, {{"minute", 1}}));
    // No step lies between the event and this reading, so it equals the app time stamped on the
    // event.
    const double appTime = Platform::Time::unscaledTimeAsDouble();
    ASSERT_TRUE(AnalyticsSdk::LogAppEvent("purchase", 2.5,
                                          {{"item", std::string("sword")}, {"price", 0.99}, {"count", 3}}));

    EXPECT_EQ(AnalyticsSdk::EventsFile(), _world.dataDirectory() / "analytics_events.jsonl");
    const std::vector<OrderedJson> lines = ReadLines();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(Keys(lines[0]), (std::vector<std::string>{"type", "time", "appTime"}));
    EXPECT_EQ(lines[0]["type"], "activation");
    // With no value given, valueToSum is left out rather than written as null; the purchase record
    // has it between name and parameters.
    EXPECT_EQ(Keys(lines[1]), (std::vector<std::string>{"type", "name", "parameters", "time", "appTime"}));
    EXPECT_EQ(lines[1]["name"], "firstTimeMinutes");
    EXPECT_EQ(lines[1]["parameters"].dump(), R"({"minute":1})");
    EXPECT_DOUBLE_EQ(lines[1]["appTime"].get<double>(), appTime);
    EXPECT_EQ(Keys(lines[2]),
              (std::vector<std::string>{"type", "name", "valueToSum", "parameters", "time", "appTime"}));
    EXPECT_DOUBLE_EQ(lines[2]["valueToSum"].get<double>(), 2.5);
    // Passed as item, price, count but written as count, item, price: parameters come out sorted
    // by key, unlike the record's own fields.
    EXPECT_EQ(lines[2]["parameters"].dump(), R"({"count":3,"item":"sword","price":0.99})");

    // UTC time with exactly seven fractional digits, a resolution of 100 ns.
    const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z)");
    for (const OrderedJson& line : lines)
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso)) << line;
}

TEST_F(AnalyticsSdkTest, MalformedEventsAreRefused) {
    InitializeNow();
    // JSON has no notation for NaN or infinity, so one such number refuses the whole event.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent(""));
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent("spend", nan));
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent("spend", std::nullopt,
                                           {{"amount", std::numeric_limits<double>::infinity()}}));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsSdk::EventsFile()));
}

TEST_F(AnalyticsSdkTest, AnUnwritableDataDirectoryFailsTheReportAndSaysSoOnce) {
    InitializeNow();
    const std::filesystem::path blocker = _world.dataDirectory() / "not-a-folder";
    // A regular file stands where a parent folder would be needed, so the data folder below it
    // cannot be created.
    std::ofstream(blocker) << "x";
    Platform::AppPaths::SetDataDirectory(blocker / "data");
    Platform::ScopedLogCapture log;
    EXPECT_FALSE(AnalyticsSdk::LogAppEvent("firstTimeMinutes", std::nullopt, {{"minute", 1}}));
    EXPECT_FALSE(AnalyticsSdk::ActivateApp());
    const std::string text = log.Text();
    EXPECT_NE(text.find("cannot write analytics events"), std::string::npos);
    // The first and last positions agree only if the message was logged once, although two reports
    // failed.
    EXPECT_EQ(text.find("cannot write analytics events"), text.rfind("cannot write analytics events"));
    Platform::AppPaths::SetDataDirectory(_world.dataDirectory());
    EXPECT_TRUE(AnalyticsSdk::ActivateApp());
}

TEST_F(AnalyticsSdkTest, ResetDropsWaitingCallbacksAndPendingCompletions) {
    bool called = false;
    AnalyticsSdk::Initialize([&] { called = true; });
    // Falls between the request and the step that would complete it, so both the callback and the
    // queued completion must be dropped.
    AnalyticsSdk::Reset();
    _world.Step(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    // A fresh start works.
    InitializeNow();
}

TEST(AnalyticsSdkRestart, AStartLostWithItsEngineCanBeMadeAgain) {
    AnalyticsSdk::Reset();
    {
        TestWorld first;
        AnalyticsSdk::Initialize();  // the engine goes before draining it
    }
    TestWorld second;
    // The request was queued on the first engine and went with it, so stepping the second
    // completes nothing. The next Initialize must queue a new start instead of treating the old
    // one as still under way.
    second.Step();
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    AnalyticsSdk::Initialize();
    second.Step();
    EXPECT_TRUE(AnalyticsSdk::IsInitialized());
    AnalyticsSdk::Reset();
}

}  // namespace
