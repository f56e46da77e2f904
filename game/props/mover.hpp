#pragma once
// Moves its object back and forth forever: on creation it starts a linear, endlessly
// ping-ponging tween of the local position from where the object is to `movement` (an end
// position, not an offset) over `moveDuration` seconds. With `randomInvert`, a coin flip
// (a uniform draw in [0, 1] of at most 0.5) sends it toward −`movement` instead.
//
//   {"type": "Mover", "moveDuration": 3, "movement": [6, 0, 0], "randomInvert": false}

#include "platform/core/math.hpp"
#include "platform/presentation/tween.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class Mover : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    float moveDuration = 2.0f;
    Platform::Vector3 movement{0.0f, 0.0f, 0.0f};
    bool randomInvert = false;

    // The end position the tween runs to (after the coin flip).
    const Platform::Vector3& EndPosition() const { return _end; }
    const Platform::TweenHandle& MoveTween() const { return _tween; }

    void Awake() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Vector3 _end{0.0f, 0.0f, 0.0f};
    Platform::TweenHandle _tween;
};

}  // namespace Game
