// What the desktop window and the browser's have alike: the SDL window with its GL context,
// made and torn down the same way, and its sizes. How the context is asked for, and what a
// window does beyond that, is each one's own (window.cpp, window_web.cpp).
#include <SDL.h>

#include <algorithm>

#include "platform/window/window.hpp"

namespace Platform {

std::string Window::SdlError() {
    const char* error = SDL_GetError();
    return (error != nullptr && *error != '\0') ? std::string(error) : std::string("unknown SDL error");
}

bool Window::CreateWithContext(const WindowOptions& options, int x, int y, std::uint32_t flags, int samples) {
    const int width = std::clamp(options.width, 64, 16384);
    const int height = std::clamp(options.height, 64, 16384);
    // Multisampling is a nicety: when the display refuses it, try again without.
    for (int tried : {std::max(samples, 0), 0}) {
        RequestContext(tried);
        _window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
        if (_window != nullptr) {
            _context = SDL_GL_CreateContext(_window);
            if (_context != nullptr) {
                _samples = tried;
                return true;
            }
            SDL_DestroyWindow(_window);
            _window = nullptr;
        }
        if (tried == 0) break;
    }
    return false;
}

Window::~Window() { Destroy(); }

void Window::CloseWindow() {
    if (_context != nullptr) SDL_GL_DeleteContext(_context);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    _samples = 0;
}

void Window::Destroy() {
    CloseWindow();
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

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

}  // namespace Platform
