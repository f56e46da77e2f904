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
// the UI and the frame-stats line are drawn on top, and the buffers swap. While minimised the
// engine is not stepped; events are still handled. When the loop ends (quit, or `frames` run),
// the last frame is written to `screenshot` if one is set, the components get their quit call,
// and every GL resource is released before the window closes.
//
// Returns 0 on success, 1 when the window cannot open or the screenshot cannot be written, 2 when
// the engine was not created windowed; the reason goes to stderr. Errors thrown by the engine's
// frames (a bad scene file) propagate after the window is closed.

#include <cstdint>
#include <filesystem>

#include "platform/core/math.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/window.hpp"

namespace Platform {

class Engine;

struct WindowedRunOptions {
    WindowOptions window;
    RenderSettings render;
    // Frames to run before stopping; 0 runs until the app quits.
    std::int64_t frames = 0;
    // PNG file for the last frame drawn; empty for none.
    std::filesystem::path screenshot;
    // The frame-rate line in the top-left corner (F3 toggles it).
    bool showFrameStats = true;
    // Where Space taps, as fractions of the screen (origin bottom-left).
    Vector2 keyboardTapPoint {0.5f, 0.8f};
};

int RunWindowed(Engine& engine, const WindowedRunOptions& options = {});

} // namespace Platform
