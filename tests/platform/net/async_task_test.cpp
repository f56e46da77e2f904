#include "platform/net/async_task.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/net/task_group.hpp"
#include "platform/net/udp_socket.hpp"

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
    TaskGroup group;
    const auto caller = std::this_thread::get_id();
    auto value = group.Run<std::thread::id>([](std::stop_token) { return std::this_thread::get_id(); });
    EXPECT_NE(value.Get(), caller);
    EXPECT_FALSE(value.IsFaulted());

    auto failing = group.Run<int>([](std::stop_token) -> int { throw std::runtime_error("boom"); });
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
    EXPECT_TRUE(seen.empty());                 // handed to the queue, not run inline
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(seen, "first");

    // Attached after completion: handed over at once, still through the executor.
    source.Task().Then(queue.Get(), [&](const AsyncTask<std::string>& task) { seen += task.Get(); });
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(seen, "firstfirst");
}

TEST(AsyncTask, ABackgroundCompletionReachesTheDrainingThread) {
    QueueExecutor queue;
    TaskGroup group;
    std::atomic<bool> release{false};
    auto task = group.Run<int>([&](std::stop_token) {
        while (!release) std::this_thread::yield();
        return 7;
    });
    int result = 0;
    std::thread::id ranOn;
    task.Then(queue.Get(), [&](const AsyncTask<int>& done) {
        result = done.Get();
        ranOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(task.WaitFor(1ms));
    release = true;
    // The hand-over to the queue follows completion on the worker; drain until it arrives.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (queue.Drain() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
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

// ---- The group owns its threads ----------------------------------------------------------------

// A task blocked in a long network wait when its owner goes away: the wait is cut short and the
// owner is gone only once the task's work has ended, so the work never runs on into the teardown
// of what it reports to.
TEST(TaskGroup, GoingAwayCancelsAWaitingTaskAndWaitsForItsEnd) {
    UdpSocket socket;  // bound, and nobody ever writes to it
    ASSERT_FALSE(socket.Open());
    ASSERT_FALSE(socket.Bind(IpAddress::Loopback(), 0));
    std::atomic<bool> waiting{false};
    std::atomic<bool> ended{false};
    std::optional<AsyncTask<std::error_code>> task;
    const auto start = std::chrono::steady_clock::now();
    {
        TaskGroup group;
        task = group.Run<std::error_code>([&](std::stop_token stop) {
            std::array<std::uint8_t, 48> buffer{};
            waiting = true;
            const ReceiveResult got = socket.Receive(buffer, 60s, stop);
            std::this_thread::sleep_for(20ms);  // work after the wait, which the owner waits for too
            ended = true;
            return got.error;
        });
        while (!waiting) std::this_thread::yield();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(group.Running(), 1u);
    }
    EXPECT_TRUE(ended) << "the owner went while its task was still running";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the wait was not cut short";
    ASSERT_TRUE(task->IsCompleted());
    EXPECT_EQ(task->Get(), std::errc::operation_canceled);
}

TEST(TaskGroup, WorkThatIgnoresCancellationIsWaitedFor) {
    std::atomic<int> finished{0};
    TaskGroup group;
    std::vector<AsyncTask<int>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back(group.Run<int>([&finished, i](std::stop_token) {
            std::this_thread::sleep_for(30ms);
            ++finished;
            return i;
        }));
    }
    group.CancelAndJoin();
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(group.Running(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tasks[static_cast<std::size_t>(i)].Get(), i);
    // Still usable afterwards.
    EXPECT_EQ(group.Run<int>([](std::stop_token stop) { return stop.stop_requested() ? -1 : 5; }).Get(), 5);
}

}  // namespace
}  // namespace Platform
