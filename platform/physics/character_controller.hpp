#pragma once
// A character mover: an upright capsule that moves only when told to (`Move`), sliding along
// what it meets, and that other movers and bodies collide with.
//
// Contract:
// - `Move(motion)` moves the object by up to `motion` at once (see PhysicsWorld::MoveCharacter
//   for the passes): solid colliders and other movers block it, triggers never do. It returns
//   where the capsule was touched (Sides, Above, Below; combinable) and updates `velocity`
//   (the displacement divided by the frame's delta time) and `isGrounded` (touched Below).
// - Gravity does not act on it; callers add it to the motion if they want it.
// - It never collides with colliders on its own object.
// - Disabled, inactive or removed movers do not move (Move returns None) and block nothing.
//   Removing the component (`Destroy`) takes it out of the world at the end of the frame.
//
//   {"type": "CharacterController", "center": [0, 1, 0], "radius": 0.5, "height": 2}

#include "platform/physics/collider.hpp"

namespace Platform {

class CharacterController final : public CapsuleShapedCollider {
public:
    CollisionFlags Move(const Vector3& motion);

    // The last move's displacement divided by that frame's delta time (zero before any move).
    const Vector3& velocity() const { return _velocity; }
    bool isGrounded() const { return HasAny(_flags, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return _flags; }

    float skinWidth() const { return _skinWidth; }
    void SetSkinWidth(float skinWidth);
    // Degrees; steeper surfaces are walls.
    float slopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float degrees);
    float stepOffset() const { return _stepOffset; }
    void SetStepOffset(float stepOffset);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;
    void OnEnteredWorld() override;

private:
    CharacterParams Params() const;
    void PushParams();

    float _skinWidth = 0.08f;
    float _slopeLimit = 45.0f;
    float _stepOffset = 0.3f;

    Vector3 _velocity{0.0f, 0.0f, 0.0f};
    CollisionFlags _flags = CollisionFlags::None;
    CharacterParams _pushed{};
};

}  // namespace Platform
