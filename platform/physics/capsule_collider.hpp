#pragma once
// A capsule collider: a cylinder with half-sphere ends, `height` long end to end (never less
// than 2 * radius) along the object-space axis `direction` (0 x, 1 y, 2 z), around `center`.
// The height scales with the object's scale along that axis, the radius with the larger of the
// other two.
//
//   {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2, "direction": 1}

#include "platform/physics/collider.hpp"

namespace Platform {

class CapsuleCollider final : public CapsuleShapedCollider {
public:
    // 0 x, 1 y, 2 z; other values are taken as 1.
    int direction() const { return _direction; }
    void SetDirection(int direction);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;

private:
    std::int32_t _direction = 1;
};

}  // namespace Platform
