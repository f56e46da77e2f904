#pragma once
// A sphere collider of `radius` around `center` (object space). The radius scales with the
// largest absolute axis of the object's scale.
//
//   {"type": "SphereCollider", "radius": 0.25, "isTrigger": true}

#include "platform/physics/collider.hpp"

namespace Platform {

class SphereCollider final : public Collider {
public:
    float radius() const { return _radius; }
    // Negative radii count as 0.
    void SetRadius(float radius) { SetLength(_radius, radius); }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;

private:
    float _radius = 0.5f;
};

}  // namespace Platform
