#pragma once
// The player's choices for the screen: a frame-rate cap and a quality level. Game code sets them
// (from its stored settings); the windowed front end honours them from its next frame on. A
// headless run draws nothing and ignores both.
//
// Contract:
// - `SetFrameCap`: 30 or 60 frames a second, or 0 for the display's own rate (vsync); any other
//   value is taken as 0.
// - `WithQuality(base, level)` is the render settings a level draws with: `High` is `base`
//   itself, `Low` is `base` without shadows (the costliest pass on a phone). Default `High`.
// - Main thread only.

#include <cstdint>

#include "platform/render/renderer.hpp"

namespace Platform {

enum class QualityLevel : std::uint8_t { Low, High };

class DisplaySettings {
public:
    static void SetFrameCap(int framesPerSecond);
    static int frameCap();
    static void SetQualityLevel(QualityLevel level);
    static QualityLevel qualityLevel();

    static RenderSettings WithQuality(const RenderSettings& base, QualityLevel level);
};

}  // namespace Platform
