#pragma once
// A box collider: `size` (full edge lengths) around `center`, both in the object's local space,
// scaled per axis by the object's scale.
//
//   {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10], "isTrigger": false}

#include "platform/physics/collider.hpp"

namespace Platform {

class BoxCollider final : public Collider {
public:
    const Vector3& size() const { return _size; }
    // Negative sizes count as their absolute value.
    void SetSize(const Vector3& size);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;

private:
    Vector3 _size{1.0f, 1.0f, 1.0f};
};

}  // namespace Platform
