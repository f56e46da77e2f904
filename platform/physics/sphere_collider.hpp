#pragma once
// A sphere collider of `radius` around `center` (object space). The radius scales with the
// largest absolute axis of the object's scale.
//
//   {"type": "SphereCollider", "radius": 0.25, "isTrigger": true}

#include "platform/physics/collider.hpp"

namespace Platform {

class SphereCollider final : public Collider {
public:
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    float radius() const { return _radius; }
    // Negative radii count as 0.
    void SetRadius(float radius);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;

private:
    Vector3 _center{0.0f, 0.0f, 0.0f};
    float _radius = 0.5f;
};

}  // namespace Platform
