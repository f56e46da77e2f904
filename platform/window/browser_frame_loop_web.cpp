#include "platform/window/browser_frame_loop.hpp"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/stack.h>

#include <cstdint>
#include <cstdio>
#include <exception>

namespace Platform {

namespace {

// Frames run with the stack pointer just below the stack of the code that started the loop:
// that code's objects stay where they are, and no frame overwrites them.
EM_JS(void, StartAnimationFrames, (void* frame, std::uintptr_t stackTop), {
    const tick = () => {
        const saved = stackSave();
        stackRestore(stackTop);
        let more = 0;
        try {
            more = Module["_zh_web_frame"](frame);
        } finally {
            stackRestore(saved);
        }
        if (!more) {
            document.removeEventListener("visibilitychange", onHidden);
            return false;
        }
        return true;
    };
    const loop = () => {
        if (tick()) requestAnimationFrame(loop);
    };
    // A hidden page gets no animation frames: one frame now handles its pause.
    const onHidden = () => {
        if (document.hidden) tick();
    };
    document.addEventListener("visibilitychange", onHidden);
    requestAnimationFrame(loop);
});

} // namespace

[[noreturn]] void RunBrowserFrameLoop(std::function<bool()>& frame) {
    StartAnimationFrames(&frame, emscripten_stack_get_current() - 256);
    emscripten_unwind_to_js_event_loop();
}

} // namespace Platform

extern "C" EMSCRIPTEN_KEEPALIVE int zh_web_frame(void* frame) {
    try {
        return (*static_cast<std::function<bool()>*>(frame))() ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error: the frame failed\n");
    }
    return 0;
}
