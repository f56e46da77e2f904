#pragma once
// Engine internals: the per-world list of running timed sequences (see sequence.hpp for the
// contract game code relies on).

#include <coroutine>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/scene/sequence.hpp"

namespace Platform {
class Component;
}

namespace Platform::Detail {

enum class WaitKind : std::uint8_t { None, Seconds, Realtime, NextFrame, Until, Sequence };

struct SequenceRun {
    Sequence::Handle root;
    std::coroutine_handle<> current;  // innermost frame of the chain, resumed next
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::int64_t suspendedFrame = 0;
    PredicateFn predicate = nullptr;
    void* predicateState = nullptr;
    std::uint32_t awaitedSlot = 0;
    std::uint32_t awaitedGeneration = 0;
    std::uint32_t generation = 1;
    bool active = false;
    bool executing = false;
    bool stopRequested = false;
    bool failed = false;

    void Suspend(std::coroutine_handle<> frame, WaitKind kind);
};

class SequenceScheduler {
public:
    SequenceScheduler();
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // The scheduler of the running engine's world, or nullptr.
    static SequenceScheduler* Current();

    SequenceHandle Start(Component& owner, Sequence sequence);
    void Stop(std::uint32_t slot, std::uint32_t generation);
    void StopAllOwnedBy(Component& owner);
    void StopAll();
    bool IsRunning(std::uint32_t slot, std::uint32_t generation) const;
    // Frame step 6.
    void ResumeAll();
    std::size_t runningCount() const;

private:
    bool Ready(SequenceRun& run);
    void Resume(std::uint32_t slot);
    void Finish(std::uint32_t slot);

    std::deque<SequenceRun> _runs;  // a deque keeps every run at a fixed address
    std::vector<std::uint32_t> _free;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _order;  // (slot, generation) by start
    std::size_t _finishedSinceCompaction = 0;
};

}  // namespace Platform::Detail
