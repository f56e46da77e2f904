#include "platform/render/display_settings.hpp"

namespace Platform {

namespace {

struct DisplayState {
    int frameCap = 0;
    QualityLevel quality = QualityLevel::High;
};

DisplayState& State() {
    static DisplayState state;
    return state;
}

}  // namespace

void DisplaySettings::SetFrameCap(int framesPerSecond) {
    State().frameCap = framesPerSecond == 30 || framesPerSecond == 60 ? framesPerSecond : 0;
}

int DisplaySettings::frameCap() { return State().frameCap; }

void DisplaySettings::SetQualityLevel(QualityLevel level) { State().quality = level; }

QualityLevel DisplaySettings::qualityLevel() { return State().quality; }

RenderSettings DisplaySettings::WithQuality(const RenderSettings& base, QualityLevel level) {
    RenderSettings settings = base;
    if (level == QualityLevel::Low) settings.shadows = false;
    return settings;
}

}  // namespace Platform
