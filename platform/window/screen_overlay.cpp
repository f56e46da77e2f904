/*
 * Draws the world's UI components into an ImGui draw list and plays the click sound for buttons.
 * Draw goes over the components twice: first to find a modal button, then to draw each widget with
 * its own helper in component order, keeping a joystick back for the end. Widgets give their
 * rectangles in screen units with y up; OverlayTransform turns these into window points with y
 * down, and the helpers do their styling in points. Because a draw list paints in the order it is
 * filled, the order of the calls decides what covers what.
 */
#include "platform/window/screen_overlay.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/fill_image.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/screen_arrow.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text_label.hpp"

namespace Platform {

// ---------------------------------------------------------------------------------------------
// Layout helpers

Vector2 OverlayTransform::ToPoints(Vector2 screen) const {
    // With a 1080 x 1920 screen on 540 x 960 points, (100, 1820) becomes (50, 50): both axes halve
    // and y is measured from the top instead of the bottom. An empty screen size falls back to a
    // factor of 1 rather than dividing by zero.
    const float sx = screenSize.x > 0.0f ? pointSize.x / screenSize.x : 1.0f;
    const float sy = screenSize.y > 0.0f ? pointSize.y / screenSize.y : 1.0f;
    return {screen.x * sx, (screenSize.y - screen.y) * sy};
}

// Scales by the vertical ratio alone, so a radius or font size has one value for both axes and
// circles stay round.
float OverlayTransform::Length(float screenUnits) const {
    return screenSize.y > 0.0f ? screenUnits * pointSize.y / screenSize.y : screenUnits;
}

namespace {

// In UTF-8 every byte after a character's first has the form 10xxxxxx, so the bytes that do not
// match are the character starts.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

std::size_t CountCharacters(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += IsContinuation(c) ? 0U : 1U;
    return n;
}

}  // namespace

// Appends to out without clearing it. The lines are views into display, so they are valid only as
// long as that text is. "ab\ncd" gives "ab" starting at character 0 and "cd" at 3, the break being
// character 2. Empty text gives one empty line, and a trailing break gives an empty last line.
void SplitTextLines(std::string_view display, std::vector<TextLine>& out) {
    std::size_t character = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = display.find('\n', start);
        const std::string_view line =
            display.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::size_t count = CountCharacters(line);
        out.push_back({line, character, count});
        character += count + 1;  // the line break is a character of the display text
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// Converts a character index into a byte offset: in "né!" the é takes two bytes, so character 2
// starts at byte 3. An index at or past the end gives the size, which lets callers use the result
// as an exclusive end.
std::size_t ByteOfCharacter(std::string_view text, std::size_t character) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (seen == character) return i;
        ++seen;
    }
    return text.size();
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// alphaScale fades a colour without changing it, and is applied before clamping. Channels are
// rounded, so 0.5 becomes 128, and the shifts follow ImGui's own channel order.
ImU32 ToU32(const Color& c, float alphaScale = 1.0f) {
    auto channel = [](float v) {
        return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(c.r) << IM_COL32_R_SHIFT | channel(c.g) << IM_COL32_G_SHIFT |
           channel(c.b) << IM_COL32_B_SHIFT | channel(c.a * alphaScale) << IM_COL32_A_SHIFT;
}

Color Shade(const Color& c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }
// Blends linearly, alpha included: t = 0 gives a and t = 1 gives b. t is not clamped.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

constexpr Color LINK_COLOR{0.45f, 0.80f, 1.0f, 1.0f};
constexpr Color BUTTON_COLOR{0.36f, 0.74f, 0.29f, 1.0f};
constexpr Color TRACK_COLOR{0.08f, 0.09f, 0.10f, 0.85f};
constexpr Color SHADOW{0.0f, 0.0f, 0.0f, 0.55f};

// A rectangle in points with y down, so min is the top-left corner.
struct PointRect {
    ImVec2 min;
    ImVec2 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

// The flip of y swaps top and bottom, so the corners are picked anew; converting rect.min and
// rect.max directly would give a negative height.
PointRect ToPoints(const ScreenRect& rect, const OverlayTransform& t) {
    const Vector2 topLeft = t.ToPoints({rect.min.x, rect.max.y});
    const Vector2 bottomRight = t.ToPoints({rect.max.x, rect.min.y});
    return {{topLeft.x, topLeft.y}, {bottomRight.x, bottomRight.y}};
}

// A bar with a rounded background and a fill from the left.
void DrawBar(ImDrawList& list, const PointRect& r, float fill, const Color& fillColor, const Color& back) {
    const float rounding = std::min(r.height() * 0.5f, 14.0f);
    list.AddRectFilled({r.min.x, r.min.y + 2.0f}, {r.max.x, r.max.y + 2.0f}, ToU32(SHADOW, 0.6f), rounding);
    list.AddRectFilled(r.min, r.max, ToU32(back), rounding);
    const float f = std::clamp(fill, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    // The fill is inset by 12% of the height, kept between 1 and 4 points, so a rim of the
    // background stays visible.
    const float inset = std::max(1.0f, std::min(r.height() * 0.12f, 4.0f));
    const ImVec2 min{r.min.x + inset, r.min.y + inset};
    // The fraction applies to the inner width: a bar 104 points wide with an inset of 2 is filled
    // for 50 points at one half.
    const ImVec2 max{min.x + (r.width() - 2.0f * inset) * f, r.max.y - inset};
    if (max.x - min.x < 1.0f) return;
    // A short fill gets a smaller radius, since its corners cannot be rounder than half its width.
    const float inner = std::min(rounding, (max.x - min.x) * 0.5f);
    list.AddRectFilled(min, max, ToU32(fillColor), inner);
    // A soft highlight on the upper half gives a bar some depth (panels stay flat).
    if (r.height() <= std::min(r.width() * 0.3f, 60.0f)) {
        // A 200 x 40 bar passes, with a limit of min(60, 60); a 100 x 40 one does not, with a
        // limit of 30.
        list.AddRectFilled(min, {max.x, min.y + (max.y - min.y) * 0.45f}, ToU32({1.0f, 1.0f, 1.0f, 0.18f}),
                           inner, ImDrawFlags_RoundCornersTop);
    }
}

void DrawShadowedText(ImDrawList& list, ImFont* font, float size, ImVec2 at, const Color& color,
                      std::string_view text) {
    if (text.empty()) return;
    // The shadow moves with the text size, 2.4 points at size 40, but by at least one point so
    // that it shows under small text.
    const float drop = std::max(1.0f, size * 0.06f);
    // Drawn first so that the text covers it, and faded by the text's own alpha. The end pointer
    // is passed because a string_view need not end in a null character.
    list.AddText(font, size, {at.x + drop, at.y + drop}, ToU32(SHADOW, color.a), text.data(),
                 text.data() + text.size());
    list.AddText(font, size, at, ToU32(color), text.data(), text.data() + text.size());
}

void DrawLabel(ImDrawList& list, const TextLabel& label, const OverlayTransform& t, const OverlayFonts& fonts,
               std::vector<TextLine>& lines) {
    const std::string& display = label.DisplayText();
    if (display.empty() || label.fontSize <= 0.0f) return;
    // lines is a buffer reused from label to label. Its views point into this label's text, so
    // they must not be read after the call.
    lines.clear();
    SplitTextLines(display, lines);
    const ScreenRect rect = label.ScreenRectangle();
    const float advance = label.fontSize * TextLabel::CHARACTER_ADVANCE;  // screen units
    const float lineHeight = label.fontSize * TextLabel::LINE_HEIGHT;
    // The font size at which the font's characters are exactly `advance` wide.
    const float fontPoints = t.Length(advance) / std::max(fonts.textAdvanceRatio, 0.1f);
    const float lineOffset = (t.Length(lineHeight) - fontPoints) * 0.5f;
    const std::span<const TextLink> links = label.Links();
    float top = rect.max.y;
    for (const TextLine& line : lines) {
        // The layout counts characters instead of measuring glyphs, which holds only for a font
        // whose characters are equally wide.
        const float width = static_cast<float>(line.characterCount) * advance;
        float left = rect.min.x;
        if (label.alignment == TextAlignment::Center) left = rect.center().x - width * 0.5f;
        if (label.alignment == TextAlignment::Right) left = rect.max.x - width;
        // Runs of plain text and of links, each drawn where its first character lies.
        std::size_t at = 0;
        // Each pass draws one run. In a line of 10 characters with a link of 3 at character 4, the
        // runs are 0 to 4, 4 to 7 and 7 to 10.
        while (at < line.characterCount) {
            // Links count characters over the whole display text, line breaks included, while at
            // and runEnd count within the line.
            const std::size_t absolute = line.firstCharacter + at;
            const TextLink* link = nullptr;
            std::size_t runEnd = line.characterCount;
            for (const TextLink& l : links) {
                const std::size_t first = l.firstCharacter;
                const std::size_t last = l.firstCharacter + l.characterCount;
                if (absolute >= first && absolute < last) {
                    link = &l;
                    // A link that goes on past the line break is cut at the end of this line; its
                    // rest is found again on the next one.
                    runEnd = std::min(runEnd, last - line.firstCharacter);
                } else if (first > absolute && first < line.firstCharacter + runEnd) {
                    // Plain text stops at the nearest link ahead. Only a start before the current
                    // runEnd shortens it, so the links need not be sorted.
                    runEnd = first - line.firstCharacter;
                }
            }
            const std::size_t from = ByteOfCharacter(line.text, at);
            const std::size_t to = ByteOfCharacter(line.text, runEnd);
            const Vector2 origin = t.ToPoints({left + static_cast<float>(at) * advance, top});
            const ImVec2 pos{origin.x, origin.y + lineOffset};
            const Color colour = link != nullptr ? LINK_COLOR : label.color;
            DrawShadowedText(list, fonts.text, fontPoints, pos, colour, line.text.substr(from, to - from));
            if (link != nullptr) {
                const float underline = pos.y + fontPoints * 1.02f;
                const float x1 = t.ToPoints({left + static_cast<float>(runEnd) * advance, top}).x;
                list.AddLine({pos.x, underline}, {x1, underline}, ToU32(LINK_COLOR),
                             std::max(1.0f, fontPoints * 0.06f));
            }
            // Moves on by at least one character, so the loop ends whatever the links hold.
            at = std::max(runEnd, at + 1);
        }
        // Still in screen units, where y points up, so the next line lies lower. Lines that do not
        // fit continue below the rectangle.
        top -= lineHeight;
    }
}

// The finger must have started inside and still be there, so sliding onto a button does not press
// it and sliding off lets it go. The rectangle is in screen units, like the finger's positions.
bool FingerDownInside(const ScreenRect& rect) {
    for (const Finger& finger : Input::fingers()) {
        if (rect.Contains(finger.screenPosition) && rect.Contains(finger.startScreenPosition)) return true;
    }
    return false;
}

void DrawButton(ImDrawList& list, const Button& button, const OverlayTransform& t,
                const OverlayFonts& fonts) {
    const ScreenRect rect = button.ScreenRectangle();
    PointRect r = ToPoints(rect, t);
    const bool pressed = button.interactable && FingerDownInside(rect);
    Color base = button.interactable ? BUTTON_COLOR : Color{0.42f, 0.44f, 0.46f, 1.0f};
    if (pressed) {
        // Pressed: a shade darker and sunk a little, so a touch feels taken.
        base = Shade(base, 0.8f);
        const float inset = r.height() * 0.03f;
        r = {{r.min.x + inset, r.min.y + inset}, {r.max.x - inset, r.max.y - inset}};
    }
    const float rounding = std::min(r.height() * 0.35f, 22.0f);
    // The depth is how far the darker body shows below the face: 7 points for a button 100 high,
    // and 2 while pressed.
    const float depth = pressed ? 2.0f : std::max(3.0f, r.height() * 0.07f);
    list.AddRectFilled({r.min.x, r.min.y + depth}, {r.max.x, r.max.y + depth}, ToU32(Shade(base, 0.55f)),
                       rounding);
    list.AddRectFilled(r.min, r.max, ToU32(base), rounding);
    list.AddRectFilled(r.min, {r.max.x, r.min.y + r.height() * 0.5f}, ToU32(Mix(base, Color::White(), 0.18f)),
                       rounding, ImDrawFlags_RoundCornersTop);
    list.AddRect(r.min, r.max, ToU32({1.0f, 1.0f, 1.0f, 0.35f}), rounding, 0, 1.5f);
    if (button.label.empty()) return;
    // The label fills about half the button's height, narrower when it is long.
    float size = r.height() * 0.46f;
    // FLT_MAX and 0 mean no width limit and no wrapping, so this is the width of the whole label
    // on one line.
    const ImVec2 measured = fonts.label->CalcTextSizeA(size, FLT_MAX, 0.0f, button.label.c_str());
    // On a button 200 points wide the limit is 172, so a label measured at 344 gets half the size.
    if (measured.x > r.width() * 0.86f) size *= r.width() * 0.86f / measured.x;
    // Measured again because the size may have changed, and centring needs the final extent.
    const ImVec2 text = fonts.label->CalcTextSizeA(size, FLT_MAX, 0.0f, button.label.c_str());
    const ImVec2 at{(r.min.x + r.max.x - text.x) * 0.5f, (r.min.y + r.max.y - text.y) * 0.5f};
    DrawShadowedText(list, fonts.label, size, at, Color::White(), button.label);
}

void DrawSlider(ImDrawList& list, const Slider& slider, const OverlayTransform& t) {
    const PointRect r = ToPoints(slider.ScreenRectangle(), t);
    const float midY = (r.min.y + r.max.y) * 0.5f;
    const float knob = r.height() * 0.42f;
    const float trackHalf = std::max(3.0f, r.height() * 0.14f);
    // The knob's centre runs between left and right, one radius in from each side, so at its
    // normal size it stays inside the rectangle. At 300 x 50 the radius is 21 and the centre goes
    // from 21 to 279.
    const float left = r.min.x + knob;
    const float right = r.max.x - knob;
    const float x = left + (right - left) * slider.NormalizedValue();
    // The track reaches trackHalf beyond both stops, which centres its round ends on them.
    list.AddRectFilled({left - trackHalf, midY - trackHalf}, {right + trackHalf, midY + trackHalf},
                       ToU32(TRACK_COLOR), trackHalf);
    list.AddRectFilled({left - trackHalf, midY - trackHalf}, {x, midY + trackHalf}, ToU32(BUTTON_COLOR),
                       trackHalf);
    const float range = slider.maxValue() - slider.minValue();
    // One dot per value, so a range of 4 gives 5 dots. The lower limit keeps steps from being zero
    // in the division, and the upper one stops the dots from crowding.
    if (slider.wholeNumbers() && range >= 1.0f && range <= 20.0f) {
        const int steps = static_cast<int>(std::lround(range));
        for (int i = 0; i <= steps; ++i) {
            const float tx = left + (right - left) * static_cast<float>(i) / static_cast<float>(steps);
            list.AddCircleFilled({tx, midY}, trackHalf * 0.45f, ToU32({1.0f, 1.0f, 1.0f, 0.5f}));
        }
    }
    const Color knobColor = slider.interactable ? Color::White() : Color{0.7f, 0.7f, 0.7f, 1.0f};
    list.AddCircleFilled({x, midY + 2.0f}, knob, ToU32(SHADOW), 32);
    list.AddCircleFilled({x, midY}, knob * (slider.IsDragged() ? 1.1f : 1.0f), ToU32(knobColor), 32);
    list.AddCircle({x, midY}, knob * 0.55f, ToU32(BUTTON_COLOR), 32, std::max(2.0f, knob * 0.15f));
}

void DrawJoystick(ImDrawList& list, const Joystick& stick, const OverlayTransform& t) {
    const Vector2 screen = Input::screenSize();
    const float range = stick.radius * screen.x;
    // Written as a negated comparison so that a NaN range is turned away along with zero and
    // negative ones.
    if (!(range > 0.0f)) return;
    const bool held = stick.IsHeld();
    const Vector2 direction = stick.Direction();
    // A direction can be set without a finger, by the keys for example, and the stick is then
    // shown as if it were held.
    const bool steered = held || direction != Vector2(0.0f);
    // A floating stick at rest shows a faint hint of where to touch.
    if (!steered && stick.mode == JoystickMode::Floating) {
        const Vector2 c = t.ToPoints(stick.fixedCenter * screen);
        list.AddCircle({c.x, c.y}, t.Length(range), ToU32({1.0f, 1.0f, 1.0f, 0.16f}), 48, 2.0f);
        list.AddCircleFilled({c.x, c.y}, t.Length(range * 0.42f), ToU32({1.0f, 1.0f, 1.0f, 0.10f}), 32);
        return;
    }
    const Vector2 centre = stick.CenterScreenPosition();
    const Vector2 c = t.ToPoints(centre);
    // A direction of length 1 puts the knob's centre exactly on the ring.
    const Vector2 k = t.ToPoints(centre + direction * range);
    const float alpha = steered ? 1.0f : 0.6f;
    list.AddCircleFilled({c.x, c.y}, t.Length(range), ToU32({0.0f, 0.0f, 0.0f, 0.22f * alpha}), 48);
    list.AddCircle({c.x, c.y}, t.Length(range), ToU32({1.0f, 1.0f, 1.0f, 0.45f * alpha}), 48, 3.0f);
    list.AddCircleFilled({k.x, k.y + 3.0f}, t.Length(range * 0.45f), ToU32(SHADOW, alpha), 32);
    list.AddCircleFilled({k.x, k.y}, t.Length(range * 0.45f), ToU32({0.95f, 0.97f, 1.0f, 0.85f * alpha}), 32);
}

void DrawArrow(ImDrawList& list, const ScreenArrow& arrow, const OverlayTransform& t) {
    const ScreenRect rect = arrow.ScreenRectangle();
    // Half the shorter side, so that the arrow fits its rectangle whichever way it points.
    const float half = std::min(rect.size().x, rect.size().y) * 0.5f;
    if (!(half > 0.0f)) return;
    const Vector2 c = rect.center();
    const Vector2 d = arrow.Direction();
    // The direction turned a quarter to the left: (1, 0) gives (0, 1) with y up.
    const Vector2 side(-d.y, d.x);
    // A broad head and a short shaft, in screen units, then to points.
    const auto at = [&](float along, float across) {
        const Vector2 p = t.ToPoints(c + d * (along * half) + side * (across * half));
        return ImVec2(p.x, p.y);
    };
    const ImVec2 tip = at(1.0f, 0.0f), left = at(0.05f, 0.8f), right = at(0.05f, -0.8f);
    // Added after the conversion to points, so the shadow falls downwards however the arrow is
    // turned.
    const ImVec2 shadow(0.0f, 3.0f);
    const auto offset = [](ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); };
    list.AddTriangleFilled(offset(tip, shadow), offset(left, shadow), offset(right, shadow), ToU32(SHADOW));
    // The shaft runs up to 0.1 while the head begins at 0.05; this overlap leaves no gap between
    // them.
    list.AddQuadFilled(at(0.1f, 0.32f), at(-0.9f, 0.32f), at(-0.9f, -0.32f), at(0.1f, -0.32f),
                       ToU32(arrow.color));
    list.AddTriangleFilled(tip, left, right, ToU32(arrow.color));
    list.AddTriangle(tip, left, right, ToU32({0.0f, 0.0f, 0.0f, 0.55f}), 2.0f);
}

}  // namespace

void ScreenOverlay::Draw(const World& world, ImDrawList& list, const OverlayTransform& t,
                         const OverlayFonts& fonts) {
    _drawn = 0;
    // Types are told apart by the address of their registry entry. The exact match is what allows
    // the static_casts below; only joysticks also accept derived types, through IsA.
    const TypeInfo* buttonType = &TypeRegistry::Of<Button>();
    const TypeInfo* sliderType = &TypeRegistry::Of<Slider>();
    const TypeInfo* labelType = &TypeRegistry::Of<TextLabel>();
    const TypeInfo* fillType = &TypeRegistry::Of<FillImage>();
    const TypeInfo* barType = &TypeRegistry::Of<HealthBar>();
    const TypeInfo& stickType = TypeRegistry::Of<Joystick>();
    const TypeInfo* arrowType = &TypeRegistry::Of<ScreenArrow>();

    // A shown modal button makes its screen (the button's parent, with everything under it) modal: the
    // world and the widgets drawn before that screen are dimmed behind it.
    const GameObject* modalScreen = nullptr;
    // The first active modal button in component order decides. Without a parent, the button's own
    // object serves as the screen.
    for (Component* component : world.components()) {
        if (&component->type() == buttonType && component->isActiveAndEnabled() &&
            static_cast<const Button*>(component)->modal) {
            const Transform* parent = component->transform().parent();
            modalScreen = parent != nullptr ? &parent->gameObject() : &component->gameObject();
            break;
        }
    }
    const bool modal = modalScreen != nullptr;
    bool dimmed = false;
    auto dim = [&] {
        const Vector2 size = t.pointSize;
        list.AddRectFilled({0.0f, 0.0f}, {size.x, size.y}, ToU32({0.02f, 0.03f, 0.05f, 0.6f}));
        dimmed = true;
    };

    const Joystick* stick = nullptr;
    for (Component* component : world.components()) {
        const TypeInfo* type = &component->type();
        if (type != buttonType && type != sliderType && type != labelType && type != fillType &&
            type != barType && type != arrowType && type != &stickType && !type->IsA(stickType)) {
            continue;
        }
        if (!component->isActiveAndEnabled()) continue;
        // The first widget of the modal screen triggers the dimming just before it is drawn, so
        // what is already in the list ends up behind it. Sticks are left out because they are not
        // drawn in this loop.
        if (modal && !dimmed && type != &stickType && !type->IsA(stickType) &&
            component->transform().IsChildOf(modalScreen->transform())) {
            dim();
        }
        if (type == labelType) {
            DrawLabel(list, static_cast<const TextLabel&>(*component), t, fonts, _lines);
        } else if (type == fillType) {
            const auto& fill = static_cast<const FillImage&>(*component);
            // A fill image that a health bar drives is drawn as that bar, below.
            if (fill.GetComponent<HealthBar>() != nullptr) continue;
            DrawBar(list, ToPoints(fill.ScreenRectangle(), t), fill.FillAmount(), fill.color,
                    fill.backgroundColor);
        } else if (type == barType) {
            const auto& bar = static_cast<const HealthBar&>(*component);
            const Widget* place = bar.GetComponent<Widget>();
            // The bar has no rectangle of its own; it takes that of a widget on the same object,
            // and both must be shown.
            if (place == nullptr || !place->IsShown() || !bar.IsShown()) continue;
            DrawBar(list, ToPoints(place->ScreenRectangle(), t), bar.Fraction(), bar.fillColor,
                    bar.backgroundColor);
        } else if (type == buttonType) {
            const auto& button = static_cast<const Button&>(*component);
            DrawButton(list, button, t, fonts);
            int& seen = _clicks[button.GetInstanceID()];
            // Compares the click count with the one from the last draw, so going from 2 to 4
            // between frames plays one sound. seen is updated even when the count has dropped.
            if (button.ClickCount() > seen) Audio::Play(SoundKind::Click, 0.7f);
            seen = button.ClickCount();
        } else if (type == sliderType) {
            DrawSlider(list, static_cast<const Slider&>(*component), t);
        } else if (type == arrowType) {
            DrawArrow(list, static_cast<const ScreenArrow&>(*component), t);
        } else {
            // Only the last active stick found is kept for drawing, and it is counted when it is
            // drawn.
            stick = static_cast<const Joystick*>(component);
            continue;
        }
        ++_drawn;
    }
    // If no widget of the modal screen triggered the dimming, it is laid over everything here.
    if (modal && !dimmed) dim();
    // The stick goes over everything else: it is where the thumb is.
    if (stick != nullptr && !modal) {
        DrawJoystick(list, *stick, t);
        ++_drawn;
    }
}

}  // namespace Platform
