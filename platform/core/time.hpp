#pragma once
// Frame timing, read by game code as `Time::deltaTime()` and friends.
//
// The engine advances the clock once at the start of every frame (`AdvanceFrame`); values are
// constant for the rest of that frame. Headless and test runs advance by a fixed frame duration
// (1/60 s by default) and their real-time clock advances by the same amount, so runs are
// reproducible; windowed runs measure the real clock.
//
// Scaled time (`deltaTime`, `time`) follows `timeScale`; unscaled time does not. During fixed
// physics steps `deltaTime` reads `fixedDeltaTime`.

#include <cstdint>

namespace Platform {

class Time {
public:
    // Scaled duration of the current frame in seconds (fixedDeltaTime during a fixed step).
    static float deltaTime();
    // Real duration of the current frame, ignoring timeScale.
    static float unscaledDeltaTime();
    // Scaled seconds since the engine started.
    static float time();
    static double timeAsDouble();
    // Unscaled seconds since the engine started.
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    // Seconds since start-up by the run's clock (real in windowed runs, fixed steps headless).
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Number of frames begun since start (1 during the first frame).
    static std::int64_t frameCount();
    // Multiplier from real to game time. Never negative; values below 0 are taken as 0.
    static float timeScale();
    static void SetTimeScale(float scale);
    // Duration of one physics step (0.02 s).
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // True while the engine runs fixed physics steps.
    static bool inFixedTimeStep();

    // --- Engine side -----------------------------------------------------------------------
    // Starts a new frame lasting `unscaledSeconds` (negative taken as 0); `realtime` is the run
    // clock's reading at the frame start.
    static void AdvanceFrame(double unscaledSeconds, double realtime);
    static void BeginFixedStep();
    static void EndFixedStep();
    // Back to the state before the first frame (time 0, scale 1, fixed step 0.02 s).
    static void Reset();
};

}  // namespace Platform
