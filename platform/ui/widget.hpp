#pragma once
// Base of the on-screen widgets (buttons, sliders, text labels, fill images): where the widget
// sits on the screen and whether it is shown. The widgets are state that game code, tests and
// bots read and drive; the window's overlay draws them from the same state.
//
// Placement, in screen pixels with the origin at the bottom-left corner (like
// `Finger::screenPosition`): the point `anchor` × screen size + `offset` is where the pivot of a
// `size`-sized rectangle lies; `pivot` is a fraction of the rectangle ((0.5, 0.5): its centre).
// With a camera, a widget placed in the world is anchored where its object's position lands on
// the screen instead.
//
// A widget is shown while it is enabled on an object active in the hierarchy: showing and
// hiding a screen is `SetActive` on the screen's object.

#include <optional>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

struct Camera;

// An axis-aligned rectangle on the screen; its edges count as inside.
struct ScreenRect {
    Vector2 min{0.0f, 0.0f};
    Vector2 max{0.0f, 0.0f};

    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class Widget : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Vector2 anchor{0.5f, 0.5f};
    Vector2 offset{0.0f, 0.0f};
    Vector2 size{240.0f, 80.0f};
    Vector2 pivot{0.5f, 0.5f};

    // Enabled on an object that is active in the hierarchy.
    bool IsShown() const { return isActiveAndEnabled(); }
    // Where the widget lies on the current screen (`Input::screenSize()`).
    ScreenRect ScreenRectangle() const;
    // Where it lies as seen through `camera`: anchored at the object's projected position, or
    // nullopt when that position is behind the camera. Without a camera, `ScreenRectangle()`.
    std::optional<ScreenRect> ScreenRectangle(const Camera* camera) const;
    bool ContainsScreenPoint(Vector2 screenPoint) const { return ScreenRectangle().Contains(screenPoint); }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    Widget() = default;

private:
    ScreenRect RectAround(Vector2 anchorPoint) const;
};

}  // namespace Platform
