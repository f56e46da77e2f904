// What the browser test reads back from a running page (through the module's `ccall`): where a
// shown button is, so that the test taps it as a person would.
#include <emscripten.h>

#include <cstdio>
#include <string_view>

#include "platform/input/input.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/button.hpp"

extern "C" {

// The centre of the first shown button labelled `label`, as fractions "x y" of the screen from
// its top-left corner (CSS's origin); empty when no such button is shown.
EMSCRIPTEN_KEEPALIVE const char* zh_web_button_center(const char* label) {
    static char text[64];
    text[0] = '\0';
    try {
        const Platform::Vector2 screen = Platform::Input::screenSize();
        if (screen.x <= 0.0f || screen.y <= 0.0f) return text;
        for (const Platform::Button* button : Platform::FindObjectsOfType<Platform::Button>()) {
            if (button->label != std::string_view(label) || !button->IsShown()) continue;
            const Platform::Vector2 c = button->ScreenRectangle().center();
            std::snprintf(text, sizeof text, "%.5f %.5f", static_cast<double>(c.x / screen.x),
                          static_cast<double>(1.0f - c.y / screen.y));
            break;
        }
    } catch (...) {
        text[0] = '\0';  // no engine running yet
    }
    return text;
}

}  // extern "C"
