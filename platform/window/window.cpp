// The desktop window: an OpenGL 3.3 core context on whatever display SDL finds. What it has in
// common with the browser's is in window_common.cpp.
#include "platform/window/window.hpp"

#include <SDL.h>

#include <cstdlib>

#include "platform/render/render_error.hpp"

namespace Platform {

void Window::RequestContext(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // outlines trace only the outside of a figure
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

Window::Window(const WindowOptions& options) {
    // Touch and mouse are told apart by the event pump; neither should impersonate the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, options.highDpi ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw WindowError("cannot open a window: no display is available (" + SdlError() + ")");
    }
    _sdlVideo = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    _driver = driver != nullptr ? driver : "";
    // Asking for such a driver by name (SDL_VIDEODRIVER) is a deliberate choice and allowed.
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = requested != nullptr && _driver == requested;
    if (!options.allowOffscreen && !chosen && (_driver == "offscreen" || _driver == "dummy")) {
        Destroy();
        throw WindowError("cannot open a window: no display is available (only SDL's \"" +
                          std::string(driver) +
                          "\" video driver could start; set DISPLAY or WAYLAND_DISPLAY)");
    }

    Open(options, MultisamplesFor(options.quality, options.msaaSamples));
    _quality = ResolveQuality(options.quality, _gl.renderer);
    if (MultisamplesFor(_quality, options.msaaSamples) < _samples) {
        // A pixel format is fixed when its window is made: dropping multisampling takes a new one.
        CloseWindow();
        Open(options, 0);
    }
    if (!options.hidden) SDL_ShowWindow(_window);
    // Adaptive vsync first (tears rather than stutters when a frame is late), then plain vsync.
    if (options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::Open(const WindowOptions& options, int samples) {
    // Hidden until the quality is settled, so that a window opened twice does not flash.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (!CreateWithContext(options, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, flags, samples)) {
        const std::string reason = SdlError();
        Destroy();
        throw WindowError("cannot create an OpenGL 3.3 core window: " + reason);
    }
    if (SDL_GL_MakeCurrent(_window, _context) != 0) {
        const std::string reason = SdlError();
        Destroy();
        throw WindowError("cannot make the OpenGL context current: " + reason);
    }
    try {
        _gl = LoadGlFunctions();
    } catch (const RenderError& e) {
        Destroy();
        throw WindowError(e.what());
    }
}

bool Window::minimized() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0; }

void Window::SwapBuffers() { SDL_GL_SwapWindow(_window); }

}  // namespace Platform
