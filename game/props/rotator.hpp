#pragma once
// Spins its object: every frame the local Euler angles grow by `rotateAxis` × `speed` × frame
// time (degrees). With the defaults (speed 0) it stands still.
//
// The angles are accumulated as numbers rather than read back from the rotation each frame, so
// a spin about several axes follows the Euler sum exactly; a rotation set by someone else is
// picked up as the new starting point.
//
//   {"type": "Rotator", "rotateAxis": [0, 1, 0], "speed": 90}

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class Rotator : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Vector3 rotateAxis{0.0f, 1.0f, 0.0f};
    // Degrees per second per unit of axis.
    float speed = 0.0f;

    void Start() override;
    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Vector3 _euler{0.0f, 0.0f, 0.0f};
    Platform::Quaternion _applied{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Game
