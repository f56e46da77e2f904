// The frame clock and the hand-over of work to the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/time.hpp"

namespace {

using Platform::MainThreadDispatcher;
using Platform::Time;

TEST(TimeTest, ScaledAndUnscaledTimeAdvancePerFrame) {
    // The clock is static and shared by the whole process, so values left by another test must go
    // first.
    Time::Reset();
    Time::AdvanceFrame(0.5, 0.5);
    Time::SetTimeScale(2.0f);
    // The frame lasted 0.25 s and real time now stands at 0.75. At scale 2 the frame counts as
    // 0.5, so scaled time is 0.5 + 0.5 = 1.0.
    Time::AdvanceFrame(0.25, 0.75);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Time::unscaledTimeAsDouble(), 0.75);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.75f);
    EXPECT_EQ(Time::frameCount(), 2);

    Time::SetTimeScale(-1.0f);
    // A negative scale becomes 0, so scaled time can stop but not run backwards.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::BeginFixedStep();
    EXPECT_TRUE(Time::inFixedTimeStep());
    // Inside a fixed step deltaTime gives the fixed step length, even with the scale at 0.
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
    Time::EndFixedStep();
    Time::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(MainThreadDispatcherTest, ActionsFromManyThreadsRunOnDrainInPostOrderPerThread) {
    MainThreadDispatcher::Clear();
    std::vector<int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads only post; the vector is written during Drain on this thread after the
        // joins, so it needs no lock.
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 100; ++i)
                MainThreadDispatcher::Post([t, i, &seen] { seen.push_back(t * 1000 + i); });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(MainThreadDispatcher::Drain(), 400u);
    ASSERT_EQ(seen.size(), 400u);
    int last[4] = {-1, -1, -1, -1};
    for (int value : seen) {
        // A value holds thread and index: 2057 is action 57 of thread 2. Only the order within one
        // thread is checked.
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
    }
}

TEST(MainThreadDispatcherTest, PostDuringDrainWaitsAndFailuresStayIsolated) {
    MainThreadDispatcher::Clear();
    int ran = 0;
    MainThreadDispatcher::Post([&] { throw std::runtime_error("boom"); });
    MainThreadDispatcher::Post([&] {
        ++ran;
        MainThreadDispatcher::Post([&] { ran += 10; });
    });
    // The throwing action counts as run and does not stop the one after it. The action posted
    // meanwhile waits for the next Drain.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
    EXPECT_EQ(ran, 11);
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0u);
}

}  // namespace
