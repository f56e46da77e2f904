#include "platform/net/async_task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>

namespace Platform {
namespace {

using namespace std::chrono_literals;

// A queue drained on demand, as the frame loop drains the main-thread dispatcher.
struct QueueExecutor {
    std::mutex mutex;
    std::deque<std::function<void()>> work;

    Executor Get() {
        return [this](std::function<void()> item) {
            std::lock_guard lock(mutex);
            work.push_back(std::move(item));
        };
    }
    int Drain() {
        int ran = 0;
        for (;;) {
            std::function<void()> item;
            {
                std::lock_guard lock(mutex);
                if (work.empty()) return ran;
                item = std::move(work.front());
                work.pop_front();
            }
            item();
            ++ran;
        }
    }
};

TEST(AsyncTask, RunDeliversTheValueOrTheErrorFromABackgroundThread) {
    const auto caller = std::this_thread::get_id();
    auto value = AsyncTask<std::thread::id>::Run([] { return std::this_thread::get_id(); });
    EXPECT_NE(value.Get(), caller);
    EXPECT_FALSE(value.IsFaulted());

    auto failing = AsyncTask<int>::Run([]() -> int { throw std::runtime_error("boom"); });
    failing.Wait();
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.Get(), std::runtime_error);
}

TEST(AsyncTask, ContinuationsRunThroughTheirExecutorOnlyOnceTheTaskCompletes) {
    QueueExecutor queue;
    AsyncTaskSource<std::string> source;
    std::string seen;
    source.Task().Then(queue.Get(), [&](const AsyncTask<std::string>& task) { seen += task.Get(); });
    EXPECT_EQ(queue.Drain(), 0);

    EXPECT_TRUE(source.SetResult("first"));
    EXPECT_FALSE(source.SetResult("second"));  // the first completion wins
    EXPECT_TRUE(seen.empty());                  // handed to the queue, not run inline
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(seen, "first");

    // Attached after completion: handed over at once, still through the executor.
    source.Task().Then(queue.Get(), [&](const AsyncTask<std::string>& task) { seen += task.Get(); });
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(seen, "firstfirst");
}

TEST(AsyncTask, ABackgroundCompletionReachesTheDrainingThread) {
    QueueExecutor queue;
    std::atomic<bool> release {false};
    auto task = AsyncTask<int>::Run([&] {
        while (!release) std::this_thread::yield();
        return 7;
    });
    int result = 0;
    std::thread::id ran_on;
    task.Then(queue.Get(), [&](const AsyncTask<int>& done) {
        result = done.Get();
        ran_on = std::this_thread::get_id();
    });
    EXPECT_FALSE(task.WaitFor(1ms));
    release = true;
    // The hand-over to the queue follows completion on the worker; drain until it arrives.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (queue.Drain() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(AsyncTask, EmptyHandlesAndFactoriesBehave) {
    const AsyncTask<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsCompleted());
    EXPECT_THROW(empty.Wait(), std::logic_error);

    EXPECT_EQ(AsyncTask<int>::FromResult(3).Get(), 3);
    const auto failed = AsyncTask<int>::FromError(std::make_exception_ptr(std::invalid_argument("x")));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_THROW(failed.Get(), std::invalid_argument);

    AsyncTaskSource<int> source;
    EXPECT_TRUE(source.SetError(nullptr));  // a null error still faults the task
    EXPECT_TRUE(source.Task().IsFaulted());
}

} // namespace
} // namespace Platform
