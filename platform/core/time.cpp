/*
 * Holds one static clock that the frame loop writes and the getters read. Advancing a frame sets
 * both durations and adds them to their running totals; the fixed-step flag then only switches
 * which duration `deltaTime` reports. The run-state reset restores the clock's initial values.
 */
#include "platform/core/time.hpp"

#include <algorithm>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

// Totals are doubles so that small frame durations still add up in long runs; the float getters
// narrow only the returned copy.
struct Clock {
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    std::int64_t frameCount = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    bool inFixedStep = false;
};

Clock& State() {
    static Clock clock;
    return clock;
}

}  // namespace

float Time::deltaTime() {
    const Clock& c = State();
    // The fixed step is returned as it is, not multiplied by `timeScale`.
    return c.inFixedStep ? c.fixedDeltaTime : static_cast<float>(c.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(State().time); }
double Time::timeAsDouble() { return State().time; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
double Time::unscaledTimeAsDouble() { return State().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtime); }
double Time::realtimeSinceStartupAsDouble() { return State().realtime; }
std::int64_t Time::frameCount() { return State().frameCount; }
float Time::timeScale() { return State().timeScale; }
// Written as `scale > 0` so that NaN also becomes 0.
void Time::SetTimeScale(float scale) { State().timeScale = scale > 0.0f ? scale : 0.0f; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // A zero or negative step would make the fixed-step loop spin forever.
    State().fixedDeltaTime = std::max(seconds, 0.0001f);
}
bool Time::inFixedTimeStep() { return State().inFixedStep; }

void Time::AdvanceFrame(double unscaledSeconds, double realtime) {
    Clock& c = State();
    const double frame = std::max(unscaledSeconds, 0.0);
    c.unscaledDeltaTime = frame;
    // The scale is read once here, so changing it mid-frame takes effect next frame. A 0.02 s
    // frame at scale 0.5 adds 0.01 to `time` and 0.02 to `unscaledTime`.
    c.deltaTime = frame * static_cast<double>(c.timeScale);
    c.unscaledTime += frame;
    c.time += c.deltaTime;
    c.realtime = realtime;
    ++c.frameCount;
}

// A flag, not a counter: begin and end calls must not be nested, since the first end clears it.
void Time::BeginFixedStep() { State().inFixedStep = true; }
void Time::EndFixedStep() { State().inFixedStep = false; }
void Time::Reset() { State() = Clock{}; }

namespace {
const RunState::Reset RESET_TIME{&Time::Reset};
}  // namespace

}  // namespace Platform
