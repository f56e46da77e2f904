#pragma once
// An arrow on the screen that points somewhere: the HUD's pointer to a goal off screen. It takes
// no fingers. The arrow fills its rectangle's shorter side, its tip toward `angle`.
//
//   {"type": "ScreenArrow", "angle": 90, "color": "#FFD24AFF", "size": [110, 110]}
//
// `angle` is in degrees on the screen, counter-clockwise from the right (90 points up, the
// screen's origin being its bottom-left corner).

#include "platform/core/math.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

class ScreenArrow : public Widget {
public:
    // --- Settings ------------------------------------------------------------------------------
    float angle = 0.0f;
    Color color{1.0f, 0.82f, 0.29f, 1.0f};

    // The unit direction of `angle` on the screen.
    Vector2 Direction() const;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
