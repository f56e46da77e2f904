#pragma once
// The app's window: an SDL2 window with an OpenGL 3.3 core context, its entry points loaded.
//
// Defaults fit a phone held upright: 540 x 960, resizable, high-DPI aware (the drawable size in
// pixels may exceed the window size in points), vsync on, 4x multisampling when available, and
// the quality picked from the GL renderer (render_quality.hpp: Low on a software renderer).
//
// Contract:
// - Creating a window without a display (or with a GL older than 3.3) throws WindowError with
//   a message that says what is missing; nothing is left initialised.
// - SDL's off-screen and dummy video drivers (picked when there is no display at all) count as
//   "no display" unless `allowOffscreen` is set or SDL_VIDEODRIVER names that driver, so a game
//   started without a screen fails instead of running invisibly. Tests and capture runs opt in.
// - With the quality left to Auto the window opens hidden, asks its context which renderer it
//   got, and on a software one, where multisampling would be paid for pixel by pixel, opens its
//   window again without; then it shows itself (unless `hidden`).
// - One window at a time; main thread only.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/math.hpp"
#include "platform/render/gl_loader.hpp"
#include "platform/render/render_quality.hpp"

struct SDL_Window;

namespace Platform {

class WindowError : public std::runtime_error {
public:
    explicit WindowError(const std::string& message) : std::runtime_error(message) {}
};

struct WindowOptions {
    std::string title = "Zombie Horde";
    int width = 540;  // window size in points
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    // Samples where the quality allows multisampling (High); 0 turns it off; falls back to 0
    // when refused.
    int msaaSamples = 4;
    Quality quality = Quality::Auto;
    bool hidden = false;
    bool allowOffscreen = false;
};

class Window {
public:
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size in points (what the OS and mouse coordinates use).
    Vector2 windowSize() const;
    // Size of the default framebuffer in pixels (what GL draws into).
    Vector2 drawableSize() const;
    // Drawable pixels per window point (2 on a typical high-DPI screen).
    float pixelRatio() const;
    bool minimized() const;

    void SwapBuffers();
    void SetTitle(const std::string& title);

    SDL_Window* native() const { return _window; }
    void* glContext() const { return _context; }
    const GlInfo& gl() const { return _gl; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return _driver; }
    int msaaSamples() const { return _samples; }
    // The quality the window resolved (High or Low); the renderer's settings follow it
    // (WithQuality).
    Quality quality() const { return _quality; }

private:
    static std::string SdlError();
    // The GL attributes asked for with `samples` (0: no multisampling); each build asks its own.
    static void RequestContext(int samples);
    // Creates the SDL window and its context with `samples` or, when refused, none; false (and
    // nothing made) when neither could be had.
    bool CreateWithContext(const WindowOptions& options, int x, int y, std::uint32_t flags, int samples);
    // Creates the window and its context with `samples` (or, when refused, none) and loads GL.
    void Open(const WindowOptions& options, int samples);
    void CloseWindow();
    void Destroy();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _sdlVideo = false;
    GlInfo _gl;
    std::string _driver;
    int _samples = 0;
    Quality _quality = Quality::High;
};

}  // namespace Platform
