#pragma once
// Adapts an outline to the screen: on its first frame, if its object has an outline effect, the
// outline is widened by the factor (screen width in pixels) / `target` (1.0 on a
// 1080-pixel-wide screen). The outline effect keeps one width, so the factor is applied to the
// authored width once; objects without an outline are left alone.
//
//   {"type": "OutlineTweaker", "target": 1080}

#include "platform/presentation/outline.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class OutlineTweaker : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    float target = 1080.0f;

    // The factor applied at the first frame (1 before it, and without an outline).
    float AppliedFactor() const { return _factor; }

    void Start() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    float _factor = 1.0f;
};

}  // namespace Game
