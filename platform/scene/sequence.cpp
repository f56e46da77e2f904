/*
 * Runs coroutines that span frames, with each started one held in a numbered slot. Starting a
 * sequence runs it at once to its first wait; after that, a pass once per frame tests the wait
 * each run recorded and resumes those that are ready. The awaitables write that wait into the run
 * their coroutine's promise points to, and nested sequences share their parent's run. Slots are
 * reused, so a generation number tells an ended run from its successor. Stopping a run that is
 * executing only flags it; its frames are destroyed once control is back in the scheduler.
 */
#include "platform/scene/sequence.hpp"

#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "platform/core/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/sequence_scheduler.hpp"

namespace Platform {

namespace {

// Freed coroutine frames by size class (multiples of FRAME_GRANULE), each list threaded through
// the frames themselves. Frames are never handed back to the heap: a game starts the same few
// kinds of sequence over and over. The classes are coarse so that the frames of one kind serve
// another (the thousands of start sequences of a level's actors, later a fight's short ones).
// Larger frames than the classes cover use the heap directly.
constexpr std::size_t FRAME_GRANULE = 256;
constexpr std::size_t FRAME_CLASSES = 16;

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame*& FreeFrames(std::size_t sizeClass) {
    static FreeFrame* lists[FRAME_CLASSES] = {};
    return lists[sizeClass];
}

// Rounds up to whole granules: 256 bytes is class 1, 257 is class 2. Classes up to 15 are pooled,
// so the largest pooled frame is 15 * 256 = 3840 bytes.
std::size_t FrameClass(std::size_t size) { return (size + FRAME_GRANULE - 1) / FRAME_GRANULE; }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = FrameClass(size);
    if (sizeClass >= FRAME_CLASSES) return ::operator new(size);
    FreeFrame*& head = FreeFrames(sizeClass);
    if (FreeFrame* frame = head) {
        head = frame->next;
        return frame;
    }
    // Allocates the full class size, not `size`, because a later frame of any size in this class
    // may be given the block: a 300-byte frame gets 512 bytes.
    return ::operator new(sizeClass* FRAME_GRANULE);
}

// Must derive the same class from `size` as operator new did, since that alone decides between
// heap and free list.
void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FrameClass(size);
    if (sizeClass >= FRAME_CLASSES) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = FreeFrames(sizeClass);
    head = new (frame) FreeFrame{head};
}

namespace {

Detail::SequenceScheduler* currentScheduler = nullptr;

// Tolerance when comparing elapsed time with a wait: float seconds and summed frame durations
// must not slip a frame (a 0.1 s wait at 1/60 s frames resumes on exactly the 6th frame).
constexpr double WAIT_TOLERANCE = 1e-6;

void LogSequenceFailure(const Detail::SequenceRun* run, const char* what) {
    std::cerr << "timed sequence failed";
    if (run != nullptr && run->owner != nullptr) {
        std::cerr << " in " << run->owner->typeName() << " on \"" << run->owner->name() << '"';
    }
    std::cerr << ": " << what << '\n';
}

}  // namespace

// --- Sequence ---------------------------------------------------------------------------------

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (_handle) _handle.destroy();
}

// Hands control straight to the awaiting parent, which is why it continues in the same frame. With
// no parent, or after a failure, the no-op coroutine returns control to the `resume` call in
// Resume.
std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    promise_type& promise = finished.promise();
    if (promise.continuation && promise.run != nullptr && !promise.run->failed) {
        promise.run->current = promise.continuation;
        return promise.continuation;
    }
    return std::noop_coroutine();
}

// Keeps the exception out of the parent: it is logged here, and `failed` makes the final awaiter
// skip the continuation, so a failing child ends its whole run.
void Sequence::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        LogSequenceFailure(run, e.what());
    } catch (...) {
        LogSequenceFailure(run, "unknown exception");
    }
    if (run != nullptr) run->failed = true;
}

// Sharing the parent's run lets a wait inside the child suspend the whole chain. Returning the
// child starts it at once, in place of the parent.
std::coroutine_handle<> Sequence::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& childPromise = child.promise();
    childPromise.run = parent.promise().run;
    childPromise.continuation = parent;
    if (childPromise.run != nullptr) childPromise.run->current = child;
    return child;
}

// --- Handles and awaitables ---------------------------------------------------------------------

bool SequenceHandle::IsRunning() const {
    Detail::SequenceScheduler* scheduler = Detail::SequenceScheduler::Current();
    return _generation != 0 && scheduler != nullptr && scheduler->IsRunning(_slot, _generation);
}

void SequenceHandle::Stop() const {
    if (Detail::SequenceScheduler* scheduler = Detail::SequenceScheduler::Current()) {
        scheduler->Stop(_slot, _generation);
    }
}

bool SequenceHandle::Awaiter::await_ready() const noexcept {
    return !SequenceHandle(slot, generation).IsRunning();
}

void SequenceHandle::Awaiter::await_suspend(Sequence::Handle waiting) const noexcept {
    Detail::SequenceRun* run = waiting.promise().run;
    if (run == nullptr) return;
    run->Suspend(waiting, Detail::WaitKind::Sequence);
    run->awaitedSlot = slot;
    run->awaitedGeneration = generation;
}

void WaitForSeconds::await_suspend(Sequence::Handle waiting) const noexcept {
    Detail::SequenceRun* run = waiting.promise().run;
    if (run == nullptr) return;
    run->Suspend(waiting, Detail::WaitKind::Seconds);
    // An absolute deadline. For zero or negative seconds it has already passed, and only the frame
    // check in Ready holds the sequence until the next frame.
    run->until = Time::timeAsDouble() + static_cast<double>(seconds);
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle waiting) const noexcept {
    Detail::SequenceRun* run = waiting.promise().run;
    if (run == nullptr) return;
    run->Suspend(waiting, Detail::WaitKind::Realtime);
    run->until = Time::realtimeSinceStartupAsDouble() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Sequence::Handle waiting) const noexcept {
    if (Detail::SequenceRun* run = waiting.promise().run) run->Suspend(waiting, Detail::WaitKind::NextFrame);
}

namespace Detail {

void SuspendUntil(Sequence::Handle waiting, PredicateFn test, void* state) noexcept {
    SequenceRun* run = waiting.promise().run;
    if (run == nullptr) return;
    run->Suspend(waiting, WaitKind::Until);
    run->predicate = test;
    run->predicateState = state;
}

void SequenceRun::Suspend(std::coroutine_handle<> frame, WaitKind kind) {
    current = frame;
    wait = kind;
    suspendedFrame = Time::frameCount();
}

// --- Scheduler ----------------------------------------------------------------------------------

SequenceScheduler::SequenceScheduler() {
    if (currentScheduler == nullptr) currentScheduler = this;
}

SequenceScheduler::~SequenceScheduler() {
    StopAll();
    if (currentScheduler == this) currentScheduler = nullptr;
}

SequenceScheduler* SequenceScheduler::Current() { return currentScheduler; }

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
    Sequence::Handle root = sequence.release();
    if (!root) return {};

    std::uint32_t slot = 0;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_runs.size());
        _runs.emplace_back();
        // Room for every run to finish (free slots) and for the order's stale entries, which
        // stay until the next compaction, so that starting and finishing sequences in a steady
        // game allocates nothing.
        if (_free.capacity() < _runs.size()) _free.reserve(2 * _runs.size());
        if (_order.capacity() < 2 * _runs.size()) _order.reserve(4 * _runs.size());
    }
    SequenceRun& run = _runs[slot];
    // Copied before Resume, which may finish the run and raise its generation; the returned handle
    // then reads as not running.
    const std::uint32_t generation = run.generation;
    run.root = root;
    run.current = root;
    run.owner = &owner;
    run.wait = WaitKind::None;
    run.predicate = nullptr;
    run.predicateState = nullptr;
    run.active = true;
    run.executing = false;
    run.stopRequested = false;
    run.failed = false;
    root.promise().run = &run;
    _order.emplace_back(slot, generation);
    // Reported before the first resume, because a sequence with no wait ends inside Resume and
    // OnSequenceEnded is called there.
    owner.OnSequenceStarted();

    Resume(slot);
    return SequenceHandle(slot, generation);
}

bool SequenceScheduler::IsRunning(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= _runs.size()) return false;
    const SequenceRun& run = _runs[slot];
    return run.active && run.generation == generation && !run.stopRequested;
}

void SequenceScheduler::Stop(std::uint32_t slot, std::uint32_t generation) {
    if (!IsRunning(slot, generation)) return;
    SequenceRun& run = _runs[slot];
    if (run.executing) {
        // Its frame is on the stack: it ends when it next suspends.
        run.stopRequested = true;
    } else {
        Finish(slot);
    }
}

void SequenceScheduler::StopAllOwnedBy(Component& owner) {
    if (owner.sequenceCount() == 0) return;
    for (std::uint32_t slot = 0; slot < _runs.size(); ++slot) {
        SequenceRun& run = _runs[slot];
        if (run.active && run.owner == &owner) Stop(slot, run.generation);
    }
}

void SequenceScheduler::StopAll() {
    for (std::uint32_t slot = 0; slot < _runs.size(); ++slot) {
        SequenceRun& run = _runs[slot];
        if (!run.active) continue;
        if (run.executing) {
            run.stopRequested = true;
        } else {
            Finish(slot);
        }
    }
}

std::size_t SequenceScheduler::runningCount() const {
    std::size_t count = 0;
    for (const auto& run : _runs) count += run.active && !run.stopRequested ? 1u : 0u;
    return count;
}

bool SequenceScheduler::Ready(SequenceRun& run) {
    // A wait begun in frame 10 is first tested in frame 11, whatever its kind.
    if (run.suspendedFrame >= Time::frameCount()) return false;
    switch (run.wait) {
        case WaitKind::Seconds:
            // 0.1f is slightly above 0.1, so a wait begun at 1.0 has a deadline near 1.1000000015;
            // a clock reading 1.1 passes only because of the tolerance.
            return Time::timeAsDouble() >= run.until - WAIT_TOLERANCE;
        case WaitKind::Realtime:
            return Time::realtimeSinceStartupAsDouble() >= run.until - WAIT_TOLERANCE;
        case WaitKind::Until:
            try {
                return run.predicate(run.predicateState);
            } catch (const std::exception& e) {
                LogSequenceFailure(&run, e.what());
            } catch (...) {
                LogSequenceFailure(&run, "unknown exception");
            }
            // Returning false with `failed` set makes ResumeAll finish the run without resuming
            // it.
            run.failed = true;
            return false;
        case WaitKind::Sequence:
            // Polled in start order: if the awaited run ends earlier in this pass, the waiter goes
            // on in the same frame; if it comes later in the order, in the next.
            return !IsRunning(run.awaitedSlot, run.awaitedGeneration);
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
    }
    return true;
}

// Runs the chain's innermost frame until the chain suspends or ends. While `executing` is set,
// Stop and StopAll only leave a request, so the slot still belongs to this run when `resume`
// returns.
void SequenceScheduler::Resume(std::uint32_t slot) {
    SequenceRun& run = _runs[slot];
    run.executing = true;
    run.wait = WaitKind::None;
    run.suspendedFrame = Time::frameCount();
    run.current.resume();
    run.executing = false;
    // `failed` is checked separately because a failing child leaves the root suspended, not done.
    if (run.root.done() || run.failed || run.stopRequested) Finish(slot);
}

void SequenceScheduler::Finish(std::uint32_t slot) {
    SequenceRun& run = _runs[slot];
    if (!run.active) return;
    // Cleared first, so that a destructor in the frames that stops this same run finds nothing to
    // do.
    run.active = false;
    Sequence::Handle root = std::exchange(run.root, {});
    run.current = {};
    if (run.owner != nullptr) run.owner->OnSequenceEnded();
    run.owner = nullptr;
    // Makes old handles and order entries stale. 0 is skipped on overflow because it marks a
    // handle that refers to nothing.
    run.generation = run.generation + 1 == 0 ? 1 : run.generation + 1;
    // Destroying the root frame destroys the whole chain of nested sequences with it.
    if (root) root.destroy();
    // Offered for reuse only after the frames are gone, so a sequence started by one of their
    // destructors takes another slot.
    _free.push_back(slot);
    ++_finishedSinceCompaction;
}

void SequenceScheduler::ResumeAll() {
    // Fixed up front: sequences started during the pass are appended beyond it and have already
    // run to their first wait.
    const std::size_t count = _order.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied, not referenced, because a sequence resumed below may start another and make
        // `_order` reallocate.
        const auto [slot, generation] = _order[i];
        SequenceRun& run = _runs[slot];
        // If slot 3 ended at generation 5 and was reused at 6, the entry (3, 5) is skipped and (3,
        // 6) is resumed at its own place.
        if (!run.active || run.generation != generation) continue;
        if (Ready(run)) {
            Resume(slot);
        } else if (run.failed) {
            Finish(slot);
        }
    }
    if (_finishedSinceCompaction > 0) {
        // Left until after the loop, since erasing would shift the indices in use; the remaining
        // entries keep their start order.
        std::erase_if(_order, [this](const auto& entry) {
            const SequenceRun& run = _runs[entry.first];
            return !run.active || run.generation != entry.second;
        });
        _finishedSinceCompaction = 0;
    }
}

}  // namespace Detail
}  // namespace Platform
