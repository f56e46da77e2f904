#pragma once
// Small value types shared by the physics API: bounds, force modes, query rules, collision flags.

#include <cstdint>
#include <span>

#include "platform/core/math.hpp"

namespace Platform {

struct EnumEntry;

// An axis-aligned box given by its centre and half size.
struct Bounds {
    Vector3 center{0.0f, 0.0f, 0.0f};
    Vector3 extents{0.0f, 0.0f, 0.0f};

    static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Points on the boundary count as inside.
    bool Contains(const Vector3& point) const {
        const Vector3 lo = min();
        const Vector3 hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
               point.z <= hi.z;
    }
    // Touching boxes intersect.
    bool Intersects(const Bounds& other) const {
        const Vector3 d = glm::abs(center - other.center);
        const Vector3 e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// How `Rigidbody::AddForce` changes a body's velocity v (m = mass, dt = the fixed step):
// Force: v += f * dt / m at the next step; Acceleration: v += f * dt at the next step;
// Impulse: v += f / m at once; VelocityChange: v += f at once.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger colliders. UseGlobal follows the physics settings'
// `queriesHitTriggers` (true unless the settings say otherwise).
enum class QueryTriggerInteraction : std::uint8_t { UseGlobal, Ignore, Collide };

// What a character mover touched during its last `Move`. Combinable bit flags.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
// True when `flags` has any bit of `test`.
constexpr bool HasAny(CollisionFlags flags, CollisionFlags test) {
    return (flags & test) != CollisionFlags::None;
}

// Axes of a rigid body that the simulation must not change. Combinable bit flags.
enum class RigidbodyConstraints : std::uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints flags, RigidbodyConstraints test) {
    return (flags & test) != RigidbodyConstraints::None;
}

// Names for data files: the single flags and FreezePosition, FreezeRotation, FreezeAll; other
// combinations are written as numbers.
std::span<const EnumEntry> DescribeEnum(RigidbodyConstraints);

}  // namespace Platform
