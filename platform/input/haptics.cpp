/*
 * Counts and remembers vibration requests and passes them to a replaceable output, using one
 * shared state that is put back to its defaults, apart from the sink, for a new run.
 */
#include "platform/input/haptics.hpp"

#include <algorithm>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

struct HapticsState {
    HapticSink* sink = nullptr;
    bool enabled = true;
    std::uint64_t requests = 0;
    HapticRequest last;
};

HapticsState& State() {
    static HapticsState state;
    return state;
}

}  // namespace

void Haptics::Vibrate(float strength, float seconds) {
    HapticsState& state = State();
    if (!state.enabled) return;
    ++state.requests;
    // Stored after clamping: a request of 1.5 for 3 seconds reads back as 1 for 2 seconds.
    state.last = {std::clamp(strength, 0.0f, 1.0f), std::clamp(seconds, 0.0f, 2.0f)};
    // A request of zero strength or length is still counted, but does not reach the sink.
    if (state.sink != nullptr && state.last.strength > 0.0f && state.last.seconds > 0.0f)
        state.sink->Rumble(state.last);
}

void Haptics::SetEnabled(bool enabled) { State().enabled = enabled; }

bool Haptics::enabled() { return State().enabled; }

std::uint64_t Haptics::RequestCount() { return State().requests; }

HapticRequest Haptics::lastRequest() { return State().last; }

void Haptics::SetSink(HapticSink* sink) { State().sink = sink; }

HapticSink* Haptics::sink() { return State().sink; }

// A new run starts with vibration on and no requests; the device (the sink) is its owner's.
namespace {
const RunState::Reset RESET_HAPTICS{[] {
    HapticsState& state = State();
    // Starting from a default object means fields added later are reset too.
    HapticsState fresh;
    fresh.sink = state.sink;
    state = fresh;
}};
}  // namespace

}  // namespace Platform
