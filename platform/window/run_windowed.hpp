#pragma once
// Runs the engine in a window: the app's windowed front end.
//
//   Platform::Engine engine({.realClock = true, .windowed = true});
//   engine.LoadSceneImmediately(0);
//   return Platform::RunWindowed(engine, {});
//
// Each frame: the OS events are pumped into Input at the start of the engine's input step
// (touch, mouse and keys; window close quits; focus and minimise reach the components as focus
// and pause notifications), the UI frame opens, the engine runs its frame (rendering in step 8),
// the widgets (screen_overlay.hpp), the debug panel and the frame-stats line are drawn on top,
// and the buffers swap. While minimised the engine is not stepped; events are still handled, and
// the engine counts the first frame back as at most its `maximumDeltaTime`. When the loop ends
// (quit, or `frames` run), the last frame is written to `screenshot` if one is set, the
// components get their quit call, and every GL resource is released before the window closes.
//
// Screen units: the widgets are laid out for `uiReferenceSize` (a phone's 1080 x 1920); the
// window's drawable is mapped onto a screen of that size scaled to fit, so the layout keeps its
// proportions at any window size and pixel density (Input::screenSize() is that screen).
//
// Sound: unless `mute`, the default sound output plays the scene's cues (sound_cue_system.hpp)
// and the buttons' clicks; without a sound output the game plays silently.
//
// The player's choices: the frame-rate cap and quality level of DisplaySettings
// (display_settings.hpp) apply from the next frame on; vibration requests (haptics.hpp) reach the
// first rumble device SDL finds, if any.
//
// Keys of the front end itself: backquote (or a three-finger tap) toggles the debug panel, F3 the
// frame-stats line.
//
// In the browser the loop is the page's (browser_frame_loop.hpp): RunWindowed starts it and does
// not return; the quit notification goes out when it ends.
//
// Returns 0 on success, 1 when the window cannot open or the screenshot cannot be written, 2 when
// the engine was not created windowed; the reason goes to stderr. Errors thrown by the engine's
// frames (a bad scene file) propagate after the window is closed.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/core/math.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/debug_panel.hpp"
#include "platform/window/event_pump.hpp"
#include "platform/window/window.hpp"

namespace Platform {

class Engine;

struct WindowedRunOptions {
    WindowOptions window;
    // The looks before the window's quality (window.quality) adjusts them (WithQuality).
    RenderSettings render;
    // Frames to run before stopping; 0 runs until the app quits.
    std::int64_t frames = 0;
    // PNG file for the last frame drawn; empty for none.
    std::filesystem::path screenshot;
    // The frame-rate line in the top-left corner (F3 toggles it).
    bool showFrameStats = false;
    // Where Space taps, as fractions of the screen (origin bottom-left).
    Vector2 keyboardTapPoint{0.5f, 0.8f};
    // The screen the widgets are laid out for, in screen units.
    Vector2 uiReferenceSize{1080.0f, 1920.0f};
    // No sound output is opened.
    bool mute = false;
    // What the debug panel lists (none: the registered default, see debug_panel.hpp).
    DebugOptionsProvider debugOptions;
    // Called before every frame is stepped, with the number of frames run so far (tests and tools
    // drive the window from here, e.g. with SDL_PushEvent). A quit it asks for ends the run after
    // that frame. Errors it throws end the run.
    std::function<void(Engine& engine, std::int64_t frame)> beforeFrame;
};

int RunWindowed(Engine& engine, const WindowedRunOptions& options = {});

// The mapping of a window onto a screen of `reference` units fitted inside its drawable (the
// longer side gets the extra units); a zero reference keeps the drawable's pixels.
ScreenMapping FitScreen(Vector2 windowPoints, Vector2 drawablePixels, Vector2 reference);

}  // namespace Platform
