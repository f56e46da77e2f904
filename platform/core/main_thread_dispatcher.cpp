/*
 * Keeps two lists behind one mutex and moves actions between them. Posting appends to the pending
 * list; draining swaps that list with the empty running one and calls the batch with the lock
 * released, so an action may post again without deadlocking. The run-state reset empties the
 * pending list, so leftovers of one engine run do not reach the next.
 */
#include "platform/core/main_thread_dispatcher.hpp"

#include <exception>
#include <iostream>
#include <mutex>
#include <vector>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;  // kept between drains so its capacity stays
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> action) {
    if (!action) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::Drain() {
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        if (q.pending.empty()) return 0;
        // `running` is empty here because a drain ends by clearing it, so the swap leaves
        // `pending` empty with capacity to reuse.
        q.running.swap(q.pending);
    }
    const std::size_t count = q.running.size();
    for (auto& action : q.running) {
        try {
            action();
        } catch (const std::exception& e) {
            std::cerr << "main thread action failed: " << e.what() << '\n';
        } catch (...) {
            std::cerr << "main thread action failed with an unknown exception\n";
        }
    }
    q.running.clear();
    return count;
}

void MainThreadDispatcher::Clear() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // A batch already swapped out by `Drain` is untouched and still runs to its end.
    q.pending.clear();
}

std::size_t MainThreadDispatcher::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

namespace {
const RunState::Reset RESET_QUEUE{&MainThreadDispatcher::Clear};
}  // namespace

}  // namespace Platform
