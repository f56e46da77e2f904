#pragma once
// A value computed somewhere else, delivered once.
//
// `AsyncTask<T>` is a shared handle to one result: a value of T or an error. It completes exactly
// once. `TaskGroup::Run` (task_group.hpp) computes it on a background thread that the group owns;
// `AsyncTaskSource` lets a caller complete it by hand (tests, adapters). Continuations never run on the
// thread that completed the task unless the executor given to `Then` chooses to: pass the main-thread
// dispatcher's post so that the continuation runs in the frame loop, or `InlineExecutor()` to run it wherever
// completion happens.
//
// Handles are cheap to copy and thread-safe; the value is immutable once completed.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Platform {

// Runs a closure somewhere: on a queue drained by another thread, or at once.
using Executor = std::function<void(std::function<void()>)>;

// Runs every closure immediately on the calling thread.
inline Executor InlineExecutor() {
    return [](std::function<void()> work) { work(); };
}

template <class T>
class AsyncTaskSource;

template <class T>
class AsyncTask {
public:
    using Continuation = std::function<void(const AsyncTask&)>;

    // An empty handle: not valid, never completes. Use `TaskGroup::Run`, `FromResult` or a source.
    AsyncTask() = default;

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const {
        if (!_state) return false;
        std::lock_guard lock(_state->mutex);
        return _state->completed;
    }
    // Completed with an error rather than a value.
    bool IsFaulted() const {
        if (!_state) return false;
        std::lock_guard lock(_state->mutex);
        return _state->completed && _state->error != nullptr;
    }

    // Blocks until completion. Not for the frame loop.
    void Wait() const {
        RequireValid();
        std::unique_lock lock(_state->mutex);
        _state->done.wait(lock, [this] { return _state->completed; });
    }
    // Blocks for at most `timeout`; true when the task has completed.
    template <class Rep, class Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout) const {
        RequireValid();
        std::unique_lock lock(_state->mutex);
        return _state->done.wait_for(lock, timeout, [this] { return _state->completed; });
    }

    // The value, waiting for it if needed; rethrows the task's error.
    const T& Get() const {
        Wait();
        if (_state->error) std::rethrow_exception(_state->error);
        return *_state->value;
    }
    // The error of a faulted task, else null. Does not wait.
    std::exception_ptr Error() const {
        if (!_state) return nullptr;
        std::lock_guard lock(_state->mutex);
        return _state->error;
    }

    // Once the task has completed, hands `continuation(task)` to `executor`. When it already has,
    // the hand-over happens now, on the calling thread. Each continuation is handed over once.
    void Then(Executor executor, Continuation continuation) const {
        RequireValid();
        {
            std::lock_guard lock(_state->mutex);
            if (!_state->completed) {
                _state->continuations.emplace_back(std::move(executor), std::move(continuation));
                return;
            }
        }
        Dispatch(*this, executor, std::move(continuation));
    }

    static AsyncTask FromResult(T value) {
        AsyncTaskSource<T> source;
        source.SetResult(std::move(value));
        return source.Task();
    }
    static AsyncTask FromError(std::exception_ptr error) {
        AsyncTaskSource<T> source;
        source.SetError(std::move(error));
        return source.Task();
    }

private:
    friend class AsyncTaskSource<T>;

    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool completed = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::pair<Executor, Continuation>> continuations;
    };

    explicit AsyncTask(std::shared_ptr<State> state) : _state(std::move(state)) {}

    void RequireValid() const {
        if (!_state) throw std::logic_error("AsyncTask: empty task handle");
    }

    static void Dispatch(const AsyncTask& task, const Executor& executor, Continuation continuation) {
        executor([task, continuation = std::move(continuation)] { continuation(task); });
    }

    std::shared_ptr<State> _state;
};

// The producing side of an `AsyncTask`. Copies share one task; the first completion wins and
// later ones are ignored (they return false).
template <class T>
class AsyncTaskSource {
public:
    AsyncTaskSource() : _state(std::make_shared<typename AsyncTask<T>::State>()) {}

    AsyncTask<T> Task() const { return AsyncTask<T>(_state); }

    bool SetResult(T value) {
        return Complete([&](auto& state) { state.value.emplace(std::move(value)); });
    }
    bool SetError(std::exception_ptr error) {
        if (!error) error = std::make_exception_ptr(std::logic_error("AsyncTask: null error"));
        return Complete([&](auto& state) { state.error = std::move(error); });
    }

private:
    template <class Fill>
    bool Complete(Fill fill) {
        std::vector<std::pair<Executor, typename AsyncTask<T>::Continuation>> continuations;
        {
            std::lock_guard lock(_state->mutex);
            if (_state->completed) return false;
            fill(*_state);
            _state->completed = true;
            continuations.swap(_state->continuations);
        }
        _state->done.notify_all();
        const AsyncTask<T> task(_state);
        for (auto& [executor, continuation] : continuations) {
            AsyncTask<T>::Dispatch(task, executor, std::move(continuation));
        }
        return true;
    }

    std::shared_ptr<typename AsyncTask<T>::State> _state;
};

}  // namespace Platform
