// What the browser test reads back from a running page (through the module's `ccall`): facts of
// the live scene that pixels cannot tell reliably.
#include <emscripten.h>

#include <cstdio>

#include "platform/scene/game_object.hpp"

extern "C" {

// The world position of the first active object with `tag`, as "x y z"; empty when none.
EMSCRIPTEN_KEEPALIVE const char* zh_web_tagged_position(const char* tag) {
    static char text[96];
    text[0] = '\0';
    try {
        if (const Platform::GameObject* object = Platform::GameObject::FindWithTag(tag)) {
            const Platform::Vector3 p = object->transform().position();
            std::snprintf(text, sizeof text, "%.4f %.4f %.4f", static_cast<double>(p.x),
                          static_cast<double>(p.y), static_cast<double>(p.z));
        }
    } catch (...) {
        text[0] = '\0';  // no engine running yet
    }
    return text;
}

}  // extern "C"
