/*
 * Keeps the frame cap and the quality level in one function-local static that the static methods
 * share, so it exists from the first call on, whichever method that is.
 */
#include "platform/render/display_settings.hpp"

namespace Platform {

namespace {

struct DisplayState {
    int frameCap = 0;
    Quality quality = Quality::Auto;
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

void DisplaySettings::SetQuality(Quality quality) { State().quality = quality; }

Quality DisplaySettings::quality() { return State().quality; }

}  // namespace Platform
