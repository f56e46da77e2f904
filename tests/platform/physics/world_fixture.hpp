#pragma once
// Small helpers for tests that drive a PhysicsWorld directly (no engine, no components).

#include "platform/physics/physics_world.hpp"

namespace Platform::Testing {

inline ColliderDesc BoxDesc(const Vector3& position, const Vector3& size, int layer = 0,
                            bool trigger = false) {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Box;
    desc.shape.size = size;
    desc.pose.position = position;
    desc.layer = layer;
    desc.isTrigger = trigger;
    return desc;
}

inline ColliderDesc SphereDesc(const Vector3& position, float radius, int layer = 0, bool trigger = false) {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Sphere;
    desc.shape.radius = radius;
    desc.pose.position = position;
    desc.layer = layer;
    desc.isTrigger = trigger;
    return desc;
}

inline ColliderDesc CapsuleDesc(const Vector3& position, float radius, float height, int layer = 0) {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Capsule;
    desc.shape.radius = radius;
    desc.shape.height = height;
    desc.pose.position = position;
    desc.layer = layer;
    return desc;
}

// An upright mover whose feet are at `feet` (capsule 2 high, radius 0.5, centre 1 above).
inline ColliderDesc CharacterDesc(const Vector3& feet, int layer = 0) {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Character;
    desc.shape.center = {0.0f, 1.0f, 0.0f};
    desc.shape.radius = 0.5f;
    desc.shape.height = 2.0f;
    desc.pose.position = feet;
    desc.layer = layer;
    return desc;
}

// Ground: a 100 x 1 x 100 box whose top face is at y = 0.
inline ColliderDesc GroundDesc(int layer = 0) {
    return BoxDesc({0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f}, layer);
}

}  // namespace Platform::Testing
