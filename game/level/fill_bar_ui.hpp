#pragma once
// A fill bar (the loading screen's progress): sets `fillBarImage`'s fill.
//
// `SetProgress01(amount)` fills to `amount`. `SetProgress(cur, max)` fills to cur / max; when
// max is 0 the divisor is cur instead, so any non-zero cur shows a full bar, and 0 of 0 shows an
// empty one. The image keeps the fill in [0, 1].

#include "platform/scene/component.hpp"
#include "platform/ui/fill_image.hpp"

namespace Game {

class FillBarUI : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::FillImage> fillBarImage;

    void SetProgress01(float amount);
    void SetProgress(float cur, float max);

    void VisitFields(Platform::FieldVisitor& visitor) override;
};

}  // namespace Game
