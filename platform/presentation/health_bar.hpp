#pragma once
// A health bar widget: a bar filled to value/max over a background, drawn above its object.
// Game code feeds it with `UpdateBar`; the renderer draws `Fraction()` while `IsShown()`.
//
// Contract:
// - `UpdateBar(value, min, max, show)` stores the three numbers as given and whether the bar is
//   to be shown. `Fraction()` is (value - min) / (max - min) clamped to [0, 1], and 0 when
//   max <= min.
// - With `hideAtZero` set, a bar whose value is at or below its minimum is hidden whatever
//   `show` said; it shows again with the next update above the minimum (if that update shows).
// - A new bar reads value 0 of [0, 1] and is shown.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class HealthBar : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    bool hideAtZero = false;
    Color fillColor{0.85f, 0.15f, 0.15f, 1.0f};
    Color backgroundColor{0.1f, 0.1f, 0.1f, 0.8f};
    // Size in world units (billboards) and offset from the object's position.
    Vector2 size{1.0f, 0.12f};
    Vector3 offset{0.0f, 2.2f, 0.0f};

    void UpdateBar(float value, float min, float max, bool show);

    float Value() const { return _value; }
    float Min() const { return _min; }
    float Max() const { return _max; }
    float Fraction() const;
    bool IsShown() const;
    // Number of `UpdateBar` calls since creation.
    int UpdateCount() const { return _updates; }

    void VisitFields(FieldVisitor& visitor) override;

private:
    float _value = 0.0f;
    float _min = 0.0f;
    float _max = 1.0f;
    bool _show = true;
    int _updates = 0;
};

}  // namespace Platform
