#pragma once
// Timed sequences: C++20 coroutines that span frames, owned by the component that starts them.
//
//   Sequence Blink(Ref<GameObject> light) {
//       for (int i = 0; i < 3; ++i) {
//           light->SetActive(false);
//           co_await WaitForSeconds(0.1f);
//           light->SetActive(true);
//           co_await NextFrame();
//       }
//   }
//   ...
//   SequenceHandle blink = StartSequence(Blink(lamp));
//
// Contract:
// - `StartSequence` runs the sequence synchronously up to its first wait.
// - Waiting sequences are resumed once per frame, after all Updates (frame step 6), in the
//   order they were started; a sequence is never resumed in the frame in which it began waiting.
// - `WaitForSeconds(s)` waits for `s` seconds of scaled game time (s <= 0: the next frame).
//   Elapsed time is compared in double precision with a tolerance of a microsecond, so at a
//   fixed 1/60 s frame a 0.1 s wait begun in an Update resumes exactly 6 frames later.
// - `WaitForSecondsRealtime(s)` waits on the run's real-time clock instead (ignores timeScale).
// - `NextFrame()` resumes in the next frame.
// - `WaitUntil(predicate)` tests the predicate at once (no wait at all when it holds), then once
//   per frame.
// - `co_await Other(...)` runs another sequence as a nested step: it starts at once and this one
//   continues as soon as it finishes (in the same frame). `co_await handle` waits for a sequence
//   started separately (continues at once if it is not running).
// - A sequence keeps running while its component is disabled; it ends, without being resumed
//   again, when it or its component is stopped or destroyed.
// - An exception escaping a sequence is logged to stderr and ends that sequence only.
// - Coroutine parameters are copied into the sequence; pass values and handles (`Ref<T>`), not
//   references or pointers to things that may not outlive it. Avoid coroutine lambdas with
//   captures (the captures die with the lambda, before the sequence resumes).

#include <coroutine>
#include <cstdint>
#include <utility>

namespace Platform {

class Component;

namespace Detail {
struct SequenceRun;
class SequenceScheduler;
}  // namespace Detail

class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Detail::SequenceRun* run = nullptr;    // the started sequence this frame belongs to
        std::coroutine_handle<> continuation;  // the sequence awaiting this one, if nested

        Sequence get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from a pool of freed frames of the same size class, so that starting a
        // sequence in a steady game allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool valid() const { return static_cast<bool>(_handle); }

    // `co_await Child()`: runs the child as a nested step of the awaiting sequence.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{_handle}; }

private:
    // The scheduler takes over the coroutine it is handed: it alone releases the handle.
    friend class Detail::SequenceScheduler;
    explicit Sequence(Handle handle) : _handle(handle) {}
    Handle release() { return std::exchange(_handle, {}); }

    Handle _handle;
};

// Identifies a started sequence. Cheap to copy; outlives the sequence safely.
class SequenceHandle {
public:
    SequenceHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Ends the sequence (no-op when it already ended). A sequence stopping itself ends at its
    // next wait.
    void Stop() const;

    friend bool operator==(const SequenceHandle&, const SequenceHandle&) = default;

    // `co_await handle`: waits until that sequence has ended.
    struct Awaiter {
        std::uint32_t slot;
        std::uint32_t generation;
        bool await_ready() const noexcept;
        void await_suspend(Sequence::Handle waiting) const noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {_slot, _generation}; }

private:
    // Only the scheduler hands out handles to the runs it owns.
    friend class Detail::SequenceScheduler;
    SequenceHandle(std::uint32_t slot, std::uint32_t generation) : _slot(slot), _generation(generation) {}

    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;  // 0: refers to nothing
};

// --- Awaitables ------------------------------------------------------------------------------

struct WaitForSeconds {
    explicit WaitForSeconds(float duration) : seconds(duration) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float duration) : seconds(duration) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

namespace Detail {
using PredicateFn = bool (*)(void* state);
void SuspendUntil(Sequence::Handle waiting, PredicateFn test, void* state) noexcept;
}  // namespace Detail

template <typename Predicate>
class WaitUntil {
public:
    explicit WaitUntil(Predicate predicate) : _predicate(std::move(predicate)) {}
    bool await_ready() { return static_cast<bool>(_predicate()); }
    void await_suspend(Sequence::Handle waiting) noexcept {
        // The awaiter lives in the waiting coroutine's frame, so the predicate stays valid for
        // as long as the sequence waits on it.
        Detail::SuspendUntil(waiting, &Test, this);
    }
    void await_resume() const noexcept {}

private:
    static bool Test(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->_predicate()); }
    Predicate _predicate;
};

template <typename Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

}  // namespace Platform
