#pragma once
// The device's vibration as game code asks for it: `Haptics::Vibrate(0.6f, 0.15f)`.
//
// Contract:
// - While vibration is off (the player's setting, `SetEnabled(false)`) requests are dropped.
// - While it is on, every request is counted and remembered (`RequestCount`, `lastRequest`) and
//   handed to the current sink (the windowed front end's rumble device). Without one (headless
//   runs, tests, a desktop without a rumble device) it stops there: vibrating never fails.
// - `strength` in [0, 1] and `seconds` in [0, 2] are clamped.
// - Main thread only.

#include <cstdint>

namespace Platform {

struct HapticRequest {
    float strength = 0.5f;
    float seconds = 0.1f;
};

class HapticSink {
public:
    virtual ~HapticSink() = default;
    virtual void Rumble(const HapticRequest& request) = 0;
};

class Haptics {
public:
    static void Vibrate(float strength = 0.5f, float seconds = 0.1f);
    static void SetEnabled(bool enabled);
    static bool enabled();

    // Requests made while vibration was on, since the process started, felt or not.
    static std::uint64_t RequestCount();
    static HapticRequest lastRequest();

    // --- Engine side ----------------------------------------------------------------------
    // The sink that feels requests from now on (nullptr: none). The caller keeps it alive and
    // clears it before destroying it.
    static void SetSink(HapticSink* sink);
    static HapticSink* sink();
};

}  // namespace Platform
