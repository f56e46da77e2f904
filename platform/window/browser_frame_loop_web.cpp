#include "platform/window/browser_frame_loop.hpp"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>
#include <cstdio>
#include <exception>

namespace Platform {

namespace {

// The browser calls into the code for every event and frame from now on, each time at the stack
// pointer it finds: that pointer stays just below the caller's objects (also if leaving the
// caller moved it), and each frame starts there.
// The body is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, StartAnimationFrames, (void* frame, std::uintptr_t stackTop), {
    queueMicrotask(() => stackRestore(stackTop));
    const tick = () => {
        stackRestore(stackTop);
        if (Module["_zh_web_frame"](frame)) return true;
        document.removeEventListener("visibilitychange", onHidden);
        return false;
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
// clang-format on

}  // namespace

// Tells the page that the code it started (main) now leaves on purpose (see below).
EM_JS(void, MarkFrameLoopStarted, (), { Module["zhFrameLoopStarted"] = true; });

[[noreturn]] void RunBrowserFrameLoop(std::function<bool()>& frame) {
    StartAnimationFrames(&frame, emscripten_stack_get_current() - 256);
    MarkFrameLoopStarted();
    // Leaving must not unwind the C++ stack: exception handlers and destructors on the way would
    // tear down the very objects the frames use. A WebAssembly trap passes every handler by and
    // leaves the stack in place; the page expects this one once the loop has started.
    __builtin_trap();
}

}  // namespace Platform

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
