// The window in the browser: SDL2's browser back end on the page's canvas, with a WebGL2
// (OpenGL ES 3.0) context. The page sizes the canvas with CSS; SDL follows that size.
#include "platform/window/window.hpp"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/render/render_error.hpp"

namespace Platform {

namespace {

std::string SdlError() {
    const char* error = SDL_GetError();
    return (error != nullptr && *error != '\0') ? std::string(error) : std::string("unknown SDL error");
}

void RequestContext(int samples) {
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
    const int width = std::clamp(options.width, 64, 16384);
    const int height = std::clamp(options.height, 64, 16384);
    for (int samples : {std::max(options.msaaSamples, 0), 0}) {
        RequestContext(samples);
        _window = SDL_CreateWindow(options.title.c_str(), 0, 0, width, height, flags);
        if (_window != nullptr) {
            _context = SDL_GL_CreateContext(_window);
            if (_context != nullptr) {
                _samples = samples;
                break;
            }
            SDL_DestroyWindow(_window);
            _window = nullptr;
        }
        if (samples == 0) break;
    }
    if (_window == nullptr || _context == nullptr) {
        const std::string reason = SdlError();
        Destroy();
        throw WindowError("cannot create a WebGL2 context: " + reason);
    }
    SDL_GL_MakeCurrent(_window, _context);
    _gl = LoadGlFunctions();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibilityChange);
}

Window::~Window() { Destroy(); }

void Window::Destroy() {
    if (_context != nullptr) SDL_GL_DeleteContext(_context);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _sdlVideo = false;
}

Vector2 Window::windowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

float Window::pixelRatio() const {
    const Vector2 points = windowSize();
    return points.x > 0.0f ? drawableSize().x / points.x : 1.0f;
}

bool Window::minimized() const { return false; }

// The browser shows what was drawn once the frame's callback returns to it.
void Window::SwapBuffers() {}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

}  // namespace Platform
