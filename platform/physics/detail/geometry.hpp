#pragma once
// Exact tests between the primitives that colliders are made of. Internal to the physics
// module: game code uses the queries of `Physics`.
//
// Every shape is a core grown by a radius: a sphere is a point core, a capsule a segment core
// and a box a box core with radius 0. Distances are measured between cores; two shapes overlap
// when their core distance is at most the sum of their radii (touching counts as overlapping).
// All tests are closed-form (no iteration tolerances), so a point just inside a shape is inside
// and a point just outside is outside, to float precision.

#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/physics/physics_types.hpp"

namespace Platform::PhysicsDetail {

enum class CoreKind : std::uint8_t { Point, Segment, Box };

struct Core {
    CoreKind kind = CoreKind::Point;
    Vector3 a {0.0f, 0.0f, 0.0f};  // the point, the segment's start or the box's centre
    Vector3 b {0.0f, 0.0f, 0.0f};  // the segment's end
    Quaternion rotation {1.0f, 0.0f, 0.0f, 0.0f};  // the box's orientation
    Vector3 half {0.0f, 0.0f, 0.0f};               // the box's half extents (>= 0)
    float radius = 0.0f;

    static Core Sphere(const Vector3& center, float radius);
    static Core Capsule(const Vector3& a, const Vector3& b, float radius);
    static Core Box(const Vector3& center, const Quaternion& rotation, const Vector3& half);

    friend bool operator==(const Core&, const Core&) = default;
};

// The closest points of two cores (radii not included) and their distance.
struct ClosestPoints {
    float distance = 0.0f;
    Vector3 onFirst {0.0f, 0.0f, 0.0f};
    Vector3 onSecond {0.0f, 0.0f, 0.0f};
};

// Closest points between the cores of `x` and `y`. Box-box pairs are not measured (only their
// overlap is ever needed): they report distance 0 between the box centres.
ClosestPoints CoreDistance(const Core& x, const Core& y);

// True when the shapes touch or overlap.
bool Overlap(const Core& x, const Core& y);

// The world-space box around the shape.
Bounds ShapeBounds(const Core& shape);

struct CastHit {
    float distance = 0.0f;
    Vector3 point {0.0f, 0.0f, 0.0f};   // where the cast first touches the shape
    Vector3 normal {0.0f, 0.0f, 0.0f};  // the shape's surface normal there (unit)
};

enum class CastResult : std::uint8_t { Miss, Hit, StartsInside };

// Sweeps a sphere of `castRadius` (0: a ray) from `origin` along the unit vector `direction`
// for at most `maxDistance`. `StartsInside` when the sphere already touches the shape at the
// origin (for a ray: the origin lies in or on the shape); `hit` is then left unchanged.
CastResult Cast(const Core& shape, const Vector3& origin, const Vector3& direction,
                float maxDistance, float castRadius, CastHit& hit);

// Closest point to `p` on the segment [a, b]; `t` receives its parameter in [0, 1].
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b, float& t);

} // namespace Platform::PhysicsDetail
