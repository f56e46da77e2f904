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

class CharacterController final : public Collider {
public:
    CollisionFlags Move(const Vector3& motion);

    // The last move's displacement divided by that frame's delta time (zero before any move).
    const Vector3& velocity() const { return velocity_; }
    bool isGrounded() const { return HasAny(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }

    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float skinWidth);
    // Degrees; steeper surfaces are walls.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float stepOffset);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    ShapeParams Shape() const override;
    void OnEnteredWorld() override;

private:
    CharacterParams Params() const;
    void PushParams();

    Vector3 center_{0.0f, 0.0f, 0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float skinWidth_ = 0.08f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;

    Vector3 velocity_{0.0f, 0.0f, 0.0f};
    CollisionFlags flags_ = CollisionFlags::None;
    CharacterParams pushed_{};
};

}  // namespace Platform
