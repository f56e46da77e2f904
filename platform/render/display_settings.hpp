#pragma once
// The player's choices for the screen: a frame-rate cap and a quality level. Game code sets them
// (from its stored settings); the windowed front end honours them from its next frame on. A
// headless run draws nothing and ignores both.
//
// Contract:
// - `SetFrameCap`: 30 or 60 frames a second, or 0 for the display's own rate (vsync); any other
//   value is taken as 0.
// - `SetQuality`: the player's quality level (render_quality.hpp). `Auto`, the default, leaves
//   the window's own choice (its `--quality`, or what it picked from the GL renderer); `High` and
//   `Low` override it with that level's shadow settings (multisampling stays as the window opened).
// - Main thread only.

#include "platform/render/render_quality.hpp"

namespace Platform {

class DisplaySettings {
public:
    static void SetFrameCap(int framesPerSecond);
    static int frameCap();
    static void SetQuality(Quality quality);
    static Quality quality();
};

}  // namespace Platform
