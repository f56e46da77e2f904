#pragma once
// Exact tests between the primitives that colliders are made of. Internal to the physics
// module: game code uses the queries of `Physics`.
//
// Every shape is a core grown by a radius: a sphere is a point core, a capsule a segment core
// and a box a box core with radius 0. Distances are measured between cores; two shapes overlap
// when their core distance is at most the sum of their radii (touching counts as overlapping).
// All tests are closed-form (no iteration tolerances), so a point just inside a shape is inside
// and a point just outside is outside, to float precision.

#include <algorithm>
#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/physics/physics_types.hpp"

namespace Platform::PhysicsDetail {

enum class CoreKind : std::uint8_t { Point, Segment, Box };

struct Core {
    CoreKind kind = CoreKind::Point;
    Vector3 a{0.0f, 0.0f, 0.0f};                  // the point, the segment's start or the box's centre
    Vector3 b{0.0f, 0.0f, 0.0f};                  // the segment's end
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the box's orientation
    Vector3 half{0.0f, 0.0f, 0.0f};               // the box's half extents (>= 0)
    float radius = 0.0f;

    static Core Sphere(const Vector3& center, float radius);
    static Core Capsule(const Vector3& a, const Vector3& b, float radius);
    static Core Box(const Vector3& center, const Quaternion& rotation, const Vector3& half);

    friend bool operator==(const Core&, const Core&) = default;
};

// The closest points of two cores (radii not included) and their distance.
struct ClosestPoints {
    float distance = 0.0f;
    Vector3 onFirst{0.0f, 0.0f, 0.0f};
    Vector3 onSecond{0.0f, 0.0f, 0.0f};
};

// Closest points between the cores of `x` and `y`. Box-box pairs are not measured (only their
// overlap is ever needed): they report distance 0 between the box centres.
ClosestPoints CoreDistance(const Core& x, const Core& y);

// Characters and upright capsules stand on axis-aligned ground and meet each other far more
// often than anything else, so those pairs have closed forms of their own, which
// `CoreDistance` takes whenever they apply. They are here so that the character mover can run
// them on heights and corners it keeps per obstacle, with the very same arithmetic. Where the
// closest points are not unique (side by side), any pair of them gives the same distance and
// normal.
inline bool Upright(const Vector3& a, const Vector3& b) { return a.x == b.x && a.z == b.z; }
inline bool AxisAligned(const Quaternion& q) {
    return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}

// The nearest heights of the ranges [lo1, hi1] and [lo2, hi2]: the middle of their overlap, or
// their facing ends.
inline void NearestHeights(float lo1, float hi1, float lo2, float hi2, float& y1, float& y2) {
    if (hi1 < lo2) {
        y1 = hi1;
        y2 = lo2;
    } else if (hi2 < lo1) {
        y1 = lo1;
        y2 = hi2;
    } else {
        y1 = y2 = 0.5f * (std::max(lo1, lo2) + std::min(hi1, hi2));
    }
}

// Upright segments standing at (x1, z1) over the heights [lo1, hi1] and at (x2, z2) over
// [lo2, hi2].
inline ClosestPoints UprightSegments(float x1, float z1, float lo1, float hi1, float x2, float z2, float lo2,
                                     float hi2) {
    float y1 = 0.0f;
    float y2 = 0.0f;
    NearestHeights(lo1, hi1, lo2, hi2, y1, y2);
    const Vector3 c1{x1, y1, z1};
    const Vector3 c2{x2, y2, z2};
    return {glm::length(c1 - c2), c1, c2};
}

// An upright segment standing at (x, z) over the heights [lo, hi] and the axis-aligned box
// [boxLo, boxHi].
inline ClosestPoints UprightSegmentAlignedBox(float x, float z, float lo, float hi, const Vector3& boxLo,
                                              const Vector3& boxHi) {
    float ySegment = 0.0f;
    float yBox = 0.0f;
    NearestHeights(lo, hi, boxLo.y, boxHi.y, ySegment, yBox);
    const Vector3 onSegment{x, ySegment, z};
    const Vector3 onBox{std::clamp(x, boxLo.x, boxHi.x), yBox, std::clamp(z, boxLo.z, boxHi.z)};
    return {glm::length(onSegment - onBox), onSegment, onBox};
}

// True when the shapes touch or overlap.
bool Overlap(const Core& x, const Core& y);

// The world-space box around a box core grown by its radius.
Bounds BoxBounds(const Core& box);

// The world-space box around the shape.
inline Bounds ShapeBounds(const Core& shape) {
    const Vector3 r(shape.radius);
    switch (shape.kind) {
        case CoreKind::Point:
            return {shape.a, r};
        case CoreKind::Segment:
            return Bounds::FromMinMax(glm::min(shape.a, shape.b) - r, glm::max(shape.a, shape.b) + r);
        case CoreKind::Box:
            return BoxBounds(shape);
    }
    return {shape.a, r};
}

struct CastHit {
    float distance = 0.0f;
    Vector3 point{0.0f, 0.0f, 0.0f};   // where the cast first touches the shape
    Vector3 normal{0.0f, 0.0f, 0.0f};  // the shape's surface normal there (unit)
};

enum class CastResult : std::uint8_t { Miss, Hit, StartsInside };

// Sweeps a sphere of `castRadius` (0: a ray) from `origin` along the unit vector `direction`
// for at most `maxDistance`. `StartsInside` when the sphere already touches the shape at the
// origin (for a ray: the origin lies in or on the shape); `hit` is then left unchanged.
CastResult Cast(const Core& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
                float castRadius, CastHit& hit);

// Closest point to `p` on the segment [a, b]; `t` receives its parameter in [0, 1].
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b, float& t);

}  // namespace Platform::PhysicsDetail
