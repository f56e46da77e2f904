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

// Freed coroutine frames by size class (multiples of kFrameGranule), each list threaded through
// the frames themselves. Frames are never handed back to the heap: a game starts the same few
// kinds of sequence over and over. The classes are coarse so that the frames of one kind serve
// another (the thousands of start sequences of a level's actors, later a fight's short ones).
// Larger frames than the classes cover use the heap directly.
constexpr std::size_t kFrameGranule = 256;
constexpr std::size_t kFrameClasses = 16;

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame*& FreeFrames(std::size_t sizeClass) {
    static FreeFrame* lists[kFrameClasses] = {};
    return lists[sizeClass];
}

std::size_t FrameClass(std::size_t size) { return (size + kFrameGranule - 1) / kFrameGranule; }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = FrameClass(size);
    if (sizeClass >= kFrameClasses) return ::operator new(size);
    FreeFrame*& head = FreeFrames(sizeClass);
    if (FreeFrame* frame = head) {
        head = frame->next;
        return frame;
    }
    return ::operator new(sizeClass* kFrameGranule);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FrameClass(size);
    if (sizeClass >= kFrameClasses) {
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
constexpr double kWaitTolerance = 1e-6;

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
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    promise_type& promise = finished.promise();
    if (promise.continuation && promise.run != nullptr && !promise.run->failed) {
        promise.run->current = promise.continuation;
        return promise.continuation;
    }
    return std::noop_coroutine();
}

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
    return generation_ != 0 && scheduler != nullptr && scheduler->IsRunning(slot_, generation_);
}

void SequenceHandle::Stop() const {
    if (Detail::SequenceScheduler* scheduler = Detail::SequenceScheduler::Current()) {
        scheduler->Stop(slot_, generation_);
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
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(runs_.size());
        runs_.emplace_back();
        // Room for every run to finish (free slots) and for the order's stale entries, which
        // stay until the next compaction, so that starting and finishing sequences in a steady
        // game allocates nothing.
        if (free_.capacity() < runs_.size()) free_.reserve(2 * runs_.size());
        if (order_.capacity() < 2 * runs_.size()) order_.reserve(4 * runs_.size());
    }
    SequenceRun& run = runs_[slot];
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
    order_.emplace_back(slot, generation);
    ++owner.sequenceCount_;

    Resume(slot);
    return SequenceHandle(slot, generation);
}

bool SequenceScheduler::IsRunning(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= runs_.size()) return false;
    const SequenceRun& run = runs_[slot];
    return run.active && run.generation == generation && !run.stopRequested;
}

void SequenceScheduler::Stop(std::uint32_t slot, std::uint32_t generation) {
    if (!IsRunning(slot, generation)) return;
    SequenceRun& run = runs_[slot];
    if (run.executing) {
        // Its frame is on the stack: it ends when it next suspends.
        run.stopRequested = true;
    } else {
        Finish(slot);
    }
}

void SequenceScheduler::StopAllOwnedBy(Component& owner) {
    if (owner.sequenceCount_ == 0) return;
    for (std::uint32_t slot = 0; slot < runs_.size(); ++slot) {
        SequenceRun& run = runs_[slot];
        if (run.active && run.owner == &owner) Stop(slot, run.generation);
    }
}

void SequenceScheduler::StopAll() {
    for (std::uint32_t slot = 0; slot < runs_.size(); ++slot) {
        SequenceRun& run = runs_[slot];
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
    for (const auto& run : runs_) count += run.active && !run.stopRequested ? 1u : 0u;
    return count;
}

bool SequenceScheduler::Ready(SequenceRun& run) {
    if (run.suspendedFrame >= Time::frameCount()) return false;
    switch (run.wait) {
        case WaitKind::Seconds:
            return Time::timeAsDouble() >= run.until - kWaitTolerance;
        case WaitKind::Realtime:
            return Time::realtimeSinceStartupAsDouble() >= run.until - kWaitTolerance;
        case WaitKind::Until:
            try {
                return run.predicate(run.predicateState);
            } catch (const std::exception& e) {
                LogSequenceFailure(&run, e.what());
            } catch (...) {
                LogSequenceFailure(&run, "unknown exception");
            }
            run.failed = true;
            return false;
        case WaitKind::Sequence:
            return !IsRunning(run.awaitedSlot, run.awaitedGeneration);
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
    }
    return true;
}

void SequenceScheduler::Resume(std::uint32_t slot) {
    SequenceRun& run = runs_[slot];
    run.executing = true;
    run.wait = WaitKind::None;
    run.suspendedFrame = Time::frameCount();
    run.current.resume();
    run.executing = false;
    if (run.root.done() || run.failed || run.stopRequested) Finish(slot);
}

void SequenceScheduler::Finish(std::uint32_t slot) {
    SequenceRun& run = runs_[slot];
    if (!run.active) return;
    run.active = false;
    Sequence::Handle root = std::exchange(run.root, {});
    run.current = {};
    if (run.owner != nullptr && run.owner->sequenceCount_ > 0) --run.owner->sequenceCount_;
    run.owner = nullptr;
    run.generation = run.generation + 1 == 0 ? 1 : run.generation + 1;
    // Destroying the root frame destroys the whole chain of nested sequences with it.
    if (root) root.destroy();
    free_.push_back(slot);
    ++finishedSinceCompaction_;
}

void SequenceScheduler::ResumeAll() {
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto [slot, generation] = order_[i];
        SequenceRun& run = runs_[slot];
        if (!run.active || run.generation != generation) continue;
        if (Ready(run)) {
            Resume(slot);
        } else if (run.failed) {
            Finish(slot);
        }
    }
    if (finishedSinceCompaction_ > 0) {
        std::erase_if(order_, [this](const auto& entry) {
            const SequenceRun& run = runs_[entry.first];
            return !run.active || run.generation != entry.second;
        });
        finishedSinceCompaction_ = 0;
    }
}

}  // namespace Detail
}  // namespace Platform
