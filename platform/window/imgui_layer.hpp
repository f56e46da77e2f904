#pragma once
// Dear ImGui on the window: the SDL2 and OpenGL3 backends, with text sized for the screen.
//
// A frame opens with `NewFrame` (right after the OS events are pumped, so UI code may draw from
// any component update) and is drawn with `Render` on top of the 3D frame. A frame left open is
// closed by the next `NewFrame`, so skipping a `Render` never trips ImGui's checks.
//
// Size: the UI scale follows the window size in points (`UiScaleFor`), so text takes the same
// share of the screen on a 540 x 960 desktop window and on a phone with three times the pixels.
// The font is rasterised once for the first size and pixel ratio (crisp on high-DPI screens);
// later resizes scale the glyphs and re-size paddings and spacing.
//
// Fonts: the panel font (`uiFont`, proportional), the widgets' text font (`textFont`: equally
// wide characters, as the text labels' layout assumes) and the button font (`labelFont`, bold),
// from the system's DejaVu fonts when they are installed, else ImGui's built-in font for all
// three. `textFont` and `labelFont` are rasterised large and drawn at any size.
//
// Pointer: the UI's pointer comes from the event pump (`NewFrame(pointer)`), not from the OS's
// mouse state, so touches and synthetic events work the panel exactly like a mouse.

#include "platform/core/math.hpp"

union SDL_Event;
struct ImFont;

namespace Platform {

class Window;
struct UiPointer;

class ImGuiLayer {
public:
    // Creates the ImGui context and both backends. Throws WindowError when a backend refuses.
    explicit ImGuiLayer(Window& window);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    void ProcessEvent(const SDL_Event& event);
    // Opens a UI frame; with `pointer`, the UI's mouse is that pointer (see the header comment).
    void NewFrame(const UiPointer* pointer = nullptr);
    void Render();
    // Re-derives the scale from the window's current drawable size.
    void UpdateScale();

    bool frameOpen() const { return _frameOpen; }
    float scale() const { return _scale; }
    bool WantsKeyboard() const;
    bool WantsPointer() const;

    ImFont* uiFont() const { return _uiFont; }
    ImFont* textFont() const { return _textFont; }
    ImFont* labelFont() const { return _labelFont; }
    // Width of one character of `textFont` per pixel of font size.
    float textAdvanceRatio() const { return _textAdvance; }
    // True when the DejaVu fonts were found (else the built-in font stands in).
    bool systemFonts() const { return _systemFonts; }

    // UI scale for a window of `points`: 1 at about 450 x 800, growing with the smaller of the
    // two proportions, in [1, 6].
    static float UiScaleFor(Vector2 points);

private:
    Window& _window;
    float _scale = 1.0f;
    float _atlasScale = 1.0f;  // font pixels per point of the built atlas
    float _styleScale = 0.0f;  // scale the style sizes were last set for
    bool _frameOpen = false;
    ImFont* _uiFont = nullptr;
    ImFont* _textFont = nullptr;
    ImFont* _labelFont = nullptr;
    float _textAdvance = 0.55f;
    bool _systemFonts = false;
};

}  // namespace Platform
