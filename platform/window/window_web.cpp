// The window in the browser: SDL2's browser back end on the page's canvas, with a WebGL2
// (OpenGL ES 3.0) context. The page sizes the canvas with CSS; SDL follows that size. What it
// has in common with the desktop window is in window_common.cpp.
#include "platform/window/window.hpp"

#include <SDL.h>
#include <emscripten/html5.h>

namespace Platform {

void Window::RequestContext(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

namespace {

// A hidden page is the app going to the background: the same notifications a phone's OS gives,
// so that the event pump pauses and resumes the app as it does there.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    SDL_Event app{};
    app.type = event->hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&app);
    return EM_FALSE;
}

}  // namespace

Window::Window(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Keys belong to the page too (reload, devtools) unless the game uses them.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw WindowError("cannot open a window: " + SdlError());
    }
    _sdlVideo = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    _driver = driver != nullptr ? driver : "";

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (!CreateWithContext(options, 0, 0, flags, options.msaaSamples)) {
        const std::string reason = SdlError();
        Destroy();
        throw WindowError("cannot create a WebGL2 context: " + reason);
    }
    SDL_GL_MakeCurrent(_window, _context);
    _gl = LoadGlFunctions();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibilityChange);
}

bool Window::minimized() const { return false; }

// The browser shows what was drawn once the frame's callback returns to it.
void Window::SwapBuffers() {}

}  // namespace Platform
