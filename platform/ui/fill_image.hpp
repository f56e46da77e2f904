#pragma once
// An image drawn filled to a fraction: a progress or loading bar.
//
// `FillAmount()` is always in [0, 1]: `SetFillAmount` clamps, and NaN counts as 0 (an empty bar
// rather than an undefined one).
//
//   {"type": "FillImage", "fillAmount": 0.25, "color": "#3BA7FF", "size": [800, 40]}

#include "platform/core/math.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

class FillImage : public Widget {
public:
    // --- Settings ------------------------------------------------------------------------------
    Color color = Color::White();
    Color backgroundColor{0.1f, 0.1f, 0.1f, 0.8f};

    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    void Awake() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    float _fillAmount = 1.0f;
};

}  // namespace Platform
