#include "framework/time/unbiased_time.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/time/network_time_utility.hpp"
#include "ntp_responder.hpp"
#include "platform/clock/device_clock.hpp"
#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"

namespace Fennowcraft {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Result = std::optional<std::int64_t>;

constexpr std::int64_t SECOND = UnbiasedTime::TICKS_PER_SECOND;
// 2025-01-01 00:00:00 UTC.
constexpr std::int64_t SERVER_TICKS = 638'712'864'000'000'000;

// Stands in for the time server: every query the clock makes is recorded and waits until the
// test answers it (or answers at once in auto mode).
class FakeTimeServer {
public:
    struct Query {
        std::string server;
        int port = 0;
        float timeout = 0;
        Platform::AsyncTaskSource<Result> answer;
        std::int64_t appSeconds = 0;  // when it was asked
    };

    std::deque<Query> queries;
    // When set, each query is answered at once with this (none = a failed attempt).
    std::optional<Result> autoAnswer;
    bool throwOnQuery = false;

    UnbiasedTime::NetworkTimeQuery Function() {
        return [this](std::string_view server, int port, float timeout, Platform::TaskGroup&) {
            if (throwOnQuery) throw std::runtime_error("no socket");
            Query& q = queries.emplace_back(
                Query{std::string(server), port, timeout, {}, UnbiasedTime::UnscaledTicks() / SECOND});
            if (autoAnswer) q.answer.SetResult(*autoAnswer);
            return q.answer.Task();
        };
    }
    std::size_t Asked() const { return queries.size(); }
    void Answer(Result result) { queries.back().answer.SetResult(result); }
    void Fault() {
        queries.back().answer.SetError(std::make_exception_ptr(std::invalid_argument("ntpServer")));
    }
};

// A headless engine with whole-second frames (so app time and the clock's tick arithmetic line
// up exactly), the fake server installed and the shared clock state fresh.
class UnbiasedTimeTest : public testing::Test {
protected:
    explicit UnbiasedTimeTest(double frameSeconds = 1.0) : _frameSeconds(frameSeconds) {}

    void SetUp() override {
        Platform::MainThreadDispatcher::Clear();
        UnbiasedTime::SetNetworkTimeQuery(_server.Function());
        Platform::EngineOptions options;
        options.frameDuration = _frameSeconds;
        _engine = std::make_unique<Platform::Engine>(options);
        ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Uninitialized);
    }
    void TearDown() override {
        _engine.reset();  // destroys the clock, which resets the shared status
        UnbiasedTime::SetNetworkTimeQuery({});
        UnbiasedTime::SetDefaultNtpServer({});
        Platform::MainThreadDispatcher::Clear();
    }

    // A clock placed in a scene, with its settings applied before it wakes.
    UnbiasedTime& PlaceClock(std::int32_t maxRetry = UnbiasedTime::DEFAULT_MAX_RETRY) {
        Platform::GameObject& object = Platform::GameObject::Create("Clock");
        object.SetActive(false);
        UnbiasedTime& clock = object.AddComponent<UnbiasedTime>();
        clock.maxRetry = maxRetry;
        object.SetActive(true);  // Awake now
        return clock;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) _engine->Step();
    }
    // Starts the clock and lets its first cycle succeed with `ticks`.
    UnbiasedTime& SyncedClock(std::int64_t ticks = SERVER_TICKS) {
        UnbiasedTime& clock = PlaceClock();
        Frames(2);
        _server.Answer(ticks);
        Frames(1);
        EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
        return clock;
    }

    FakeTimeServer _server;
    std::unique_ptr<Platform::Engine> _engine;

private:
    double _frameSeconds;
};

// ---- Creation and the single instance -----------------------------------------------------------

TEST_F(UnbiasedTimeTest, CreationStartsACycleWithTheDefaultServer) {
    UnbiasedTime& clock = PlaceClock();
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    ASSERT_EQ(_server.Asked(), 1u);
    EXPECT_EQ(_server.queries[0].server, UnbiasedTime::DEFAULT_NTP_SERVER);
    EXPECT_EQ(_server.queries[0].port, 123);
    EXPECT_EQ(_server.queries[0].timeout, 5.0f);
    EXPECT_FALSE(clock.ConfidenceIsHigh());
    EXPECT_EQ(clock.maxRetry, 3);
    EXPECT_EQ(clock.intervalTicks, 640'000'000);
    // A placed clock is the instance: reading Instance creates nothing.
    EXPECT_EQ(UnbiasedTime::Instance().Get(), &clock);
    EXPECT_EQ(Platform::GameObject::Find("UnbiasedTimeManager"), nullptr);
}

TEST_F(UnbiasedTimeTest, InstanceCreatesOnePersistentManagerOnFirstUse) {
    UnbiasedTime::SetDefaultNtpServer("time.example.test");
    const Platform::Ref<UnbiasedTime> clock = UnbiasedTime::Instance();
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->gameObject().name(), "UnbiasedTimeManager");
    EXPECT_EQ(clock->ntpServer, "time.example.test");
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    EXPECT_EQ(UnbiasedTime::Instance(), clock);  // no second manager
    EXPECT_EQ(_server.Asked(), 1u);

    const Platform::Ref<Platform::GameObject> scenery = Platform::GameObject::Create("Scenery");
    _engine->LoadSceneFromText(R"({"objects": []})", "empty.json", "Empty");
    Frames(1);
    EXPECT_FALSE(scenery) << "the load replaced the scene";
    EXPECT_TRUE(clock) << "the clock survives scene loads";
    EXPECT_EQ(UnbiasedTime::Instance(), clock);
}

TEST_F(UnbiasedTimeTest, ADestroyedClockIgnoresItsLateAnswerAndFreesTheInstance) {
    UnbiasedTime& clock = PlaceClock();
    const Platform::Ref<UnbiasedTime> handle = clock;
    Platform::Destroy(clock.gameObject());
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Uninitialized);
    _server.Answer(SERVER_TICKS);  // arrives after the clock is gone
    Frames(1);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Uninitialized);
    const auto fresh = UnbiasedTime::Instance();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->gameObject().name(), "UnbiasedTimeManager");
}

// ---- A successful sync --------------------------------------------------------------------------

TEST_F(UnbiasedTimeTest, ASuccessfulAnswerSetsTheTimeAndTellsListeners) {
    UnbiasedTime& clock = PlaceClock();
    std::vector<std::pair<bool, DateTime>> heard;
    clock.onTimeReceive.Add([&](bool success, DateTime time) { heard.emplace_back(success, time); });
    const auto removed =
        clock.onTimeReceive.Add([&](bool, DateTime) { ADD_FAILURE() << "removed listener"; });
    clock.onTimeReceive.Remove(removed);

    Frames(3);
    // Before any set the time is just the app's running time: a date early in year 1.
    EXPECT_EQ(clock.TimeTicks(), UnbiasedTime::UnscaledTicks());
    EXPECT_EQ(clock.UtcNow().Ticks(), clock.TimeTicks());
    EXPECT_EQ(clock.Now(), UnbiasedTime::GetLocalDateTime(clock.TimeTicks()));
    EXPECT_EQ(clock.UtcNow().ToCivil().year, 1);

    _server.Answer(SERVER_TICKS);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating) << "the answer is taken in the frame loop";
    Frames(1);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
    EXPECT_TRUE(clock.ConfidenceIsHigh());
    EXPECT_EQ(clock.LastNetworkTicks(), SERVER_TICKS);
    EXPECT_EQ(clock.LastGameTicks(), UnbiasedTime::UnscaledTicks());
    EXPECT_EQ(clock.UtcNow(), DateTime(SERVER_TICKS, DateTimeKind::Utc));
    EXPECT_EQ(clock.Now(), UnbiasedTime::GetLocalDateTime(SERVER_TICKS));
    EXPECT_EQ(clock.Now().Kind(), DateTimeKind::Local);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].first);
    EXPECT_EQ(heard[0].second, clock.Now());

    Frames(10);  // the app clock, not the device clock, moves the time on
    EXPECT_EQ(clock.UtcNow().Ticks(), SERVER_TICKS + 10 * SECOND);
    EXPECT_EQ(heard.size(), 1u);
}

class UnbiasedTimeQuarterFrames : public UnbiasedTimeTest {
protected:
    UnbiasedTimeQuarterFrames() : UnbiasedTimeTest(0.25) {}
};

TEST_F(UnbiasedTimeQuarterFrames, TheTimeMovesInWholeSecondsBetweenSyncs) {
    UnbiasedTime& clock = SyncedClock();
    std::int64_t previous = clock.UtcNow().Ticks();
    int changes = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        const std::int64_t now = clock.UtcNow().Ticks();
        EXPECT_EQ((now - SERVER_TICKS) % SECOND, 0) << frame;
        if (now != previous) {
            EXPECT_EQ(now - previous, SECOND) << frame;
            ++changes;
        }
        previous = now;
    }
    EXPECT_EQ(changes, 10);  // 40 quarter-second frames
}

// ---- Refresh interval ---------------------------------------------------------------------------

TEST_F(UnbiasedTimeTest, ANewCycleStartsOnlyOnceMoreThanTheIntervalHasPassed) {
    for (const std::int64_t interval : {1, 3, 64}) {
        _engine.reset();
        _server.queries.clear();
        _engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{1.0});
        UnbiasedTime& clock = SyncedClock();
        if (interval != 64) clock.SetRefreshInterval(interval);
        const std::size_t asked = _server.Asked();
        while (clock.TicksSinceLastUpdate() < interval * SECOND) {
            Frames(1);
            ASSERT_EQ(_server.Asked(), asked)
                << interval << " s: too early at " << clock.TicksSinceLastUpdate();
        }
        EXPECT_EQ(clock.TicksSinceLastUpdate(), interval * SECOND);
        Frames(1);
        EXPECT_EQ(_server.Asked(), asked + 1) << interval << " s";
        EXPECT_EQ(clock.TicksSinceLastUpdate(), (interval + 1) * SECOND);
        EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    }
}

TEST_F(UnbiasedTimeTest, RefreshIntervalIsWholeSecondsOverTicks) {
    UnbiasedTime& clock = PlaceClock();
    EXPECT_EQ(clock.RefreshInterval(), 64);
    clock.SetRefreshInterval(30);
    EXPECT_EQ(clock.intervalTicks, 300'000'000);
    EXPECT_EQ(clock.RefreshInterval(), 30);
    clock.intervalTicks = 15 * SECOND + SECOND / 2;
    EXPECT_EQ(clock.RefreshInterval(), 15);
    clock.SetRefreshInterval(INT64_MAX);  // saturates instead of overflowing
    EXPECT_GT(clock.intervalTicks, 0);
}

// ---- Failed attempts, retries and the fallback --------------------------------------------------

TEST_F(UnbiasedTimeTest, EveryKindOfFailedAttemptIsRetriedUntilMaxRetryThenTheDeviceClockSeedsTheTime) {
    const struct {
        const char* name;
        std::int32_t maxRetry;
        int failure;  // 0 none, 1 faulted task, 2 query throws
    } cases[] = {
        {"none answered", 3, 0}, {"faulted task", 3, 1},      {"query throws", 2, 2},
        {"one attempt", 1, 0},   {"no attempt at all", 0, 0}, {"negative retries", -4, 0},
    };
    for (const auto& c : cases) {
        _engine.reset();
        _server.queries.clear();
        _server.throwOnQuery = c.failure == 2;
        _engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{1.0});
        std::vector<std::pair<bool, DateTime>> heard;
        Platform::GameObject& object = Platform::GameObject::Create("Clock");
        object.SetActive(false);
        UnbiasedTime& clock = object.AddComponent<UnbiasedTime>();
        clock.maxRetry = c.maxRetry;
        clock.onTimeReceive.Add([&](bool success, DateTime time) { heard.emplace_back(success, time); });
        const DateTime before = Platform::DeviceClock::UtcNow();
        object.SetActive(true);

        for (int attempt = 0; attempt < c.maxRetry && c.failure != 2; ++attempt) {
            ASSERT_EQ(_server.Asked(), static_cast<std::size_t>(attempt + 1)) << c.name;
            EXPECT_EQ(clock.RetryCount(), attempt) << c.name;
            EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating) << c.name;
            if (c.failure == 0) _server.Answer(std::nullopt);
            if (c.failure == 1) _server.Fault();
            Frames(1);  // the next attempt starts as soon as the answer is taken
        }
        const DateTime after = Platform::DeviceClock::UtcNow();
        EXPECT_EQ(_server.Asked(), c.failure == 2 ? 0u : static_cast<std::size_t>(std::max(c.maxRetry, 0)))
            << c.name;
        EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed) << c.name;
        EXPECT_FALSE(clock.ConfidenceIsHigh()) << c.name;
        EXPECT_GE(clock.LastNetworkTicks(), before.Ticks()) << c.name;
        EXPECT_LE(clock.LastNetworkTicks(), after.Ticks()) << c.name;
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_FALSE(heard[0].first) << c.name;
        EXPECT_EQ(heard[0].second, UnbiasedTime::GetLocalDateTime(clock.LastNetworkTicks())) << c.name;
    }
}

TEST_F(UnbiasedTimeTest, SuccessOnALaterAttemptEndsTheCycle) {
    UnbiasedTime& clock = PlaceClock();
    _server.Answer(std::nullopt);
    Frames(1);
    _server.Fault();
    Frames(1);
    ASSERT_EQ(_server.Asked(), 3u);
    EXPECT_EQ(clock.RetryCount(), 2);
    _server.Answer(SERVER_TICKS);
    Frames(1);
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
    EXPECT_EQ(clock.LastNetworkTicks(), SERVER_TICKS);
    Frames(3);
    EXPECT_EQ(_server.Asked(), 3u);
}

TEST_F(UnbiasedTimeTest, AFailedCycleAfterASyncKeepsTheTimeAndConfidence) {
    UnbiasedTime& clock = SyncedClock();
    int heard = 0;
    clock.onTimeReceive.Add([&](bool, DateTime) { ++heard; });
    const std::int64_t lastGame = clock.LastGameTicks();
    Frames(5);
    _server.autoAnswer = Result{};  // the network is gone: every attempt fails at once
    _engine->SendApplicationFocus(true);
    ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    Frames(3);  // each failed answer is taken, and the next attempt made, in the next frame
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
    EXPECT_EQ(clock.RetryCount(), 3);
    EXPECT_TRUE(clock.ConfidenceIsHigh()) << "confidence is never reset";
    EXPECT_EQ(clock.LastNetworkTicks(), SERVER_TICKS);
    EXPECT_EQ(clock.LastGameTicks(), lastGame);
    EXPECT_EQ(heard, 0) << "no fallback once a time was set";
    EXPECT_EQ(clock.UtcNow().Ticks(), SERVER_TICKS + clock.TicksSinceLastUpdate());
}

// Without a network every cycle fails. Each failed cycle counts for the interval, and failures in
// a row wait twice as long each time, up to 30 minutes; a success goes back to the interval.
TEST_F(UnbiasedTimeTest, FailedCyclesInARowBackOffUpToThirtyMinutesUntilASuccess) {
    _server.autoAnswer = Result{};
    UnbiasedTime& clock = PlaceClock(1);
    Frames(4 * 3600);
    ASSERT_GE(_server.Asked(), 8u);
    // An answer is taken in the frame after the query, and the next cycle starts in the first
    // frame more than the delay after that.
    std::int64_t delay = 64;
    for (std::size_t i = 1; i < _server.Asked(); ++i) {
        EXPECT_EQ(_server.queries[i].appSeconds - _server.queries[i - 1].appSeconds, delay + 2) << i;
        delay = std::min<std::int64_t>(delay * 2, 1800);
    }
    EXPECT_EQ(clock.FailedCycles(), static_cast<std::int32_t>(_server.Asked()));
    EXPECT_EQ(clock.RetryDelayTicks(), 1800 * SECOND);

    // One success, then the network is gone again: back to the interval.
    _server.autoAnswer = Result{SERVER_TICKS};
    const std::size_t before = _server.Asked();
    while (_server.Asked() == before) Frames(1);
    Frames(1);
    ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
    EXPECT_EQ(clock.FailedCycles(), 0);
    _server.autoAnswer = Result{};
    Frames(66);
    ASSERT_EQ(_server.Asked(), before + 2);
    EXPECT_EQ(_server.queries[before + 1].appSeconds - _server.queries[before].appSeconds, 66);
    EXPECT_EQ(clock.RetryDelayTicks(), 64 * SECOND);
    EXPECT_EQ(clock.LastNetworkTicks(), SERVER_TICKS);
    EXPECT_TRUE(clock.ConfidenceIsHigh());
}

TEST_F(UnbiasedTimeTest, CyclesThatFailAtOnceBackOffToo) {
    // No attempt at all (maxRetry 0), and an interval of 0 that asks for a refresh every frame.
    for (const std::int64_t interval : {std::int64_t{64}, std::int64_t{0}}) {
        _engine.reset();
        _engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{1.0});
        UnbiasedTime& clock = PlaceClock(0);
        clock.SetRefreshInterval(interval);
        Frames(30 * 60);
        // Cycles at 0, 65, 194, 451 and 964 s with the interval; from one second up without it.
        EXPECT_EQ(clock.FailedCycles(), interval == 64 ? 5 : 11) << interval;
        EXPECT_EQ(_server.Asked(), 0u);
    }
}

// ---- Focus --------------------------------------------------------------------------------------

TEST_F(UnbiasedTimeTest, RegainingFocusRefreshesUnlessACycleRuns) {
    UnbiasedTime& clock = PlaceClock();
    _server.Answer(std::nullopt);
    Frames(1);
    ASSERT_EQ(clock.RetryCount(), 1);
    _engine->SendApplicationFocus(true);  // during a cycle: the count resets, nothing starts
    EXPECT_EQ(clock.RetryCount(), 0);
    EXPECT_EQ(_server.Asked(), 2u);
    _server.Answer(SERVER_TICKS);
    Frames(1);
    ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);

    _engine->SendApplicationFocus(false);  // losing focus does nothing
    EXPECT_EQ(_server.Asked(), 2u);
    Frames(9);                            // a focus within 10 s of the last one is ignored
    _engine->SendApplicationFocus(true);  // idle: a cycle starts at once
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    EXPECT_EQ(_server.Asked(), 3u);
    EXPECT_EQ(clock.RetryCount(), 0);
    _server.Answer(SERVER_TICKS + 100 * SECOND);
    Frames(1);
    EXPECT_EQ(clock.UtcNow().Ticks(), SERVER_TICKS + 100 * SECOND);
}

TEST_F(UnbiasedTimeTest, RegainingFocusStartsACycleAtMostOnceInTenSeconds) {
    UnbiasedTime& clock = SyncedClock();
    _server.autoAnswer = Result{SERVER_TICKS};
    _engine->SendApplicationFocus(true);
    EXPECT_EQ(_server.Asked(), 2u);
    for (int second = 1; second < 10; ++second) {
        Frames(1);
        _engine->SendApplicationFocus(false);
        _engine->SendApplicationFocus(true);
        EXPECT_EQ(_server.Asked(), 2u) << second;
    }
    Frames(1);
    _engine->SendApplicationFocus(true);
    EXPECT_EQ(_server.Asked(), 3u);

    // A focus refresh does not wait for the back-off of failed cycles.
    _server.autoAnswer = Result{};
    Frames(10);
    _engine->SendApplicationFocus(true);
    Frames(3);
    ASSERT_EQ(clock.FailedCycles(), 1);
    Frames(7);
    _engine->SendApplicationFocus(true);
    EXPECT_EQ(_server.Asked(), 7u);
}

TEST_F(UnbiasedTimeTest, InitializeAndGetTimeDoNotStartASecondCycle) {
    UnbiasedTime& clock = PlaceClock();
    clock.GetTime();
    clock.Initialize();
    EXPECT_EQ(_server.Asked(), 1u);
    _server.Answer(SERVER_TICKS);
    Frames(1);
    clock.Initialize();
    EXPECT_EQ(_server.Asked(), 2u);
}

// ---- Over the real query: loopback server, background thread, main-thread continuation ----------

TEST_F(UnbiasedTimeTest, SyncsOverUdpWithoutHoldingUpFrames) {
    const Testing::ServerFields fields;
    const std::int64_t serverTicks = Testing::TicksOf(fields.seconds);
    Testing::NtpResponder responder(
        [&](const Testing::Packet& request) { return Testing::ServerReply(request, fields); },
        std::chrono::milliseconds(100));
    const int port = responder.Port();
    UnbiasedTime::SetNetworkTimeQuery([port](std::string_view host, int, float, Platform::TaskGroup& owner) {
        return NetworkTimeUtility::GetNetworkTime(host, port, 2.0f, owner);
    });
    UnbiasedTime::SetDefaultNtpServer("127.0.0.1");
    UnbiasedTime& clock = PlaceClock();
    EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Updating);
    Frames(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frames = 0;
    while (UnbiasedTime::Status() == TimeStatus::Updating && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        ++frames;
    }
    EXPECT_GT(frames, 0) << "frames ran while the reply was on its way";
    ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
    EXPECT_GE(clock.LastNetworkTicks(), serverTicks);
    EXPECT_LT(clock.LastNetworkTicks(), serverTicks + 10 * SECOND);
}

// The app's exit destroys the engine, and with it the clock: a query still waiting for its reply
// is cancelled and its thread has ended before the engine is gone, so nothing of it runs while
// the process tears down.
TEST_F(UnbiasedTimeTest, DestroyingTheEngineEndsTheClocksQueryFirst) {
    Testing::NtpResponder silent([](const Testing::Packet&) { return std::nullopt; });
    const int port = silent.Port();
    std::vector<Platform::AsyncTask<Result>> started;
    UnbiasedTime::SetNetworkTimeQuery([&](std::string_view host, int, float, Platform::TaskGroup& owner) {
        return started.emplace_back(NetworkTimeUtility::GetNetworkTime(host, port, 60.0f, owner));
    });
    UnbiasedTime::SetDefaultNtpServer("127.0.0.1");
    PlaceClock();
    const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (silent.Requests() == 0 && std::chrono::steady_clock::now() < asked) Frames(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].IsCompleted());

    const auto start = std::chrono::steady_clock::now();
    _engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the wait was not cut short";
    ASSERT_TRUE(started[0].IsCompleted()) << "the query outlived the clock";
    EXPECT_EQ(started[0].Get(), std::nullopt);
    EXPECT_EQ(Platform::MainThreadDispatcher::PendingCount(), 0u);
}

}  // namespace
}  // namespace Fennowcraft
