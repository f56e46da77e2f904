#pragma once
// The owner of background work.
//
// Every task a `TaskGroup` runs gets a thread of its own, and the group never lets one outlive
// it: going away (or in `CancelAndJoin`) it asks every running task to stop through the task's
// `std::stop_token` and then waits for each thread to end. Work that watches its token (a
// cancellable socket wait) ends at once; work that cannot be interrupted is waited for. So the
// owner decides when background work ends: a component owning the group ends its work when it is
// destroyed, long before the process tears down what that work might still touch (the log, the
// main-thread queue).
//
// Threads that have finished are joined when the next task starts, so a long-lived group keeps
// no more threads than are running. Thread-safe; not to be cancelled from one of its own tasks.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>

#include "platform/net/async_task.hpp"

namespace Platform {

class TaskGroup {
public:
    TaskGroup();
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Computes `work(stop)` on a new thread of this group; an exception it throws becomes the
    // task's error. `stop` is requested when the group cancels. A thread that cannot be started,
    // or a task started while the group is cancelling, fails the task at once.
    template <class T>
    AsyncTask<T> Run(std::function<T(std::stop_token)> work) {
        AsyncTaskSource<T> source;
        AsyncTask<T> task = source.Task();
        const bool started = Start([source, work = std::move(work)](std::stop_token stop) mutable {
            try {
                source.SetResult(work(stop));
            } catch (...) {
                source.SetError(std::current_exception());
            }
        });
        if (!started) {
            source.SetError(
                std::make_exception_ptr(std::runtime_error("could not start a background thread")));
        }
        return task;
    }

    // Asks every running task to stop, then waits until each has ended. The group stays usable.
    void CancelAndJoin();

    // Tasks whose work has not ended yet.
    std::size_t Running() const;

private:
    bool Start(std::function<void(std::stop_token)> body);

    // The threads and their bookkeeping (a page without threads has none).
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform
