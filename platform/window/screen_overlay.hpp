#pragma once
// Draws the scene's on-screen widgets with Dear ImGui: fill bars, text labels (with their links),
// buttons, sliders, arrows, the on-screen joystick, and screen-placed health bars (a HealthBar on an
// object that also carries a widget: the HUD's rage and ability bars).
//
// It only reads widget state; every click, drag and link press goes through the widgets' own
// finger handling (platform/ui), exactly as for the bot and the tests. What it draws lies where
// the widgets' hit-tests look: the same rectangles, and text laid out character for character as
// `TextLabel` defines it (equally wide characters, lines of `LINE_HEIGHT`).
//
// Order: widgets in creation order (a screen's parts as its file lists them), then the joystick.
// While a modal button is shown (a popup, the win or loss screen) its screen (the button's parent and
// everything under it) is modal: the 3D view and the widgets drawn before the screen are dimmed
// behind it, and the joystick is hidden. Each click of a button plays the click sound.
//
// Coordinates: widgets live in screen units with the origin at the bottom-left
// (`Input::screenSize()`); `OverlayTransform` maps them to ImGui's points (origin top-left).

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"

struct ImDrawList;
struct ImFont;

namespace Platform {

class World;

struct OverlayTransform {
    Vector2 screenSize{1080.0f, 1920.0f};  // screen units
    Vector2 pointSize{540.0f, 960.0f};     // ImGui display size in points

    // A point in screen units (bottom-left origin) in points (top-left origin).
    Vector2 ToPoints(Vector2 screen) const;
    // A length in screen units in points (screen units are square).
    float Length(float screenUnits) const;
};

// One line of a label's display text: its bytes and its number of characters (UTF-8 sequences).
struct TextLine {
    std::string_view text;
    std::size_t firstCharacter = 0;
    std::size_t characterCount = 0;
};
// Splits `display` at '\n' (never wraps), as TextLabel lays it out. Appends to `out`.
void SplitTextLines(std::string_view display, std::vector<TextLine>& out);
// The byte offset of character `character` of `text` (UTF-8), clamped to its end.
std::size_t ByteOfCharacter(std::string_view text, std::size_t character);

struct OverlayFonts {
    ImFont* text = nullptr;   // equally wide characters
    ImFont* label = nullptr;  // button labels
    float textAdvanceRatio = 0.55f;
};

class ScreenOverlay {
public:
    // Draws into `list` (the background list: under the debug panel, over the 3D frame).
    void Draw(const World& world, ImDrawList& list, const OverlayTransform& transform,
              const OverlayFonts& fonts);
    // Number of widgets drawn by the last Draw (tests, the stats line).
    int drawnWidgets() const { return _drawn; }
    // Forgets per-widget state (scene change).
    void Reset() { _clicks.clear(); }

private:
    std::vector<TextLine> _lines;
    std::unordered_map<std::uint64_t, int> _clicks;
    int _drawn = 0;
};

}  // namespace Platform
