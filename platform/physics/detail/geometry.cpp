/*
 * Works out closest points, overlaps, bounds and casts for shapes described as a core (a point, a
 * segment or a box) with a radius around it. CoreDistance puts a pair in order of kind and picks
 * the routine for it; its distance runs from core to core, so Overlap and Cast bring in the radii
 * themselves. Cast first asks CoreDistance whether the start already touches the shape, which
 * gives the ray tests the outside origin they count on. It then treats the moving sphere as a ray
 * against a shape grown by the sphere's radius, and mostly returns to CoreDistance for the normal.
 * Nothing is kept between calls.
 */
#include "platform/physics/detail/geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace Platform::PhysicsDetail {

namespace {

// Compared both with squared lengths, where it means a length of 1e-6, and directly with single
// direction components.
constexpr float PARALLEL_EPSILON = 1e-12f;
// Being infinite, it loses each std::min against a real hit and fails a comparison with a finite
// maximum distance.
constexpr float NO_HIT = std::numeric_limits<float>::infinity();  // the distance of a miss

float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
float LengthSq(const Vector3& v) { return glm::dot(v, v); }

// Rotates about the box's centre into the frame where the box is [-half, half]; ToWorld is the way
// back. Distances are the same in both frames because the rotation is of unit length.
Vector3 ToLocal(const Core& box, const Vector3& p) { return glm::inverse(box.rotation) * (p - box.a); }
Vector3 ToWorld(const Core& box, const Vector3& local) { return box.a + box.rotation * local; }

Vector3 ClampToBox(const Vector3& local, const Vector3& half) { return glm::clamp(local, -half, half); }

// ---------------------------------------------------------------------------------------------
// Core pairs

ClosestPoints PointPoint(const Vector3& p, const Vector3& q) { return {glm::length(p - q), p, q}; }

ClosestPoints PointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    float t = 0.0f;
    const Vector3 q = ClosestOnSegment(p, a, b, t);
    return {glm::length(p - q), p, q};
}

ClosestPoints PointBox(const Vector3& p, const Core& box) {
    const Vector3 local = ToLocal(box, p);
    // A point inside the box is left as it is by the clamp, so the distance is then about zero and
    // the two points give no direction.
    const Vector3 q = ToWorld(box, ClampToBox(local, box.half));
    return {glm::length(p - q), p, q};
}

// Closest points of segments [p1, q1] and [p2, q2], robust for degenerate segments.
ClosestPoints SegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = LengthSq(d1);
    const float e = LengthSq(d2);
    const float f = Dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= PARALLEL_EPSILON && e <= PARALLEL_EPSILON) {
        return PointPoint(p1, p2);
    }
    if (a <= PARALLEL_EPSILON) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= PARALLEL_EPSILON) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denom = a * e - b * b;
            // The denominator equals a * e * sin² of the angle between the segments, so scaling
            // the threshold by a * e makes it a test of the angle, whatever the lengths. Parallel
            // segments have no single closest pair: s starts at 0 and the steps below correct it.
            s = denom > PARALLEL_EPSILON * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves the second segment it is pinned to that end, and s must be worked out
            // again for the pinned point. For (0,0,0)-(1,0,0) against (2,1,0)-(3,1,0), s starts at
            // 0 and t comes out as -2; t becomes 0 and s becomes 1, which pairs (1,0,0) with
            // (2,1,0).
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 c1 = p1 + d1 * s;
    const Vector3 c2 = p2 + d2 * t;
    return {glm::length(c1 - c2), c1, c2};
}

// Squared distance from a local point to the box [-half, half].
float BoxDistanceSq(const Vector3& local, const Vector3& half) {
    const Vector3 q = ClampToBox(local, half);
    return LengthSq(local - q);
}

// Closest points of the segment [a, b] and a box. The squared distance along the segment is a
// convex piecewise quadratic whose pieces change where a coordinate crosses a face plane, so
// minimising each piece in closed form gives the exact minimum.
ClosestPoints SegmentBox(const Vector3& a, const Vector3& b, const Core& box) {
    const Vector3 p0 = ToLocal(box, a);
    const Vector3 d = glm::inverse(box.rotation) * (b - a);
    const Vector3& h = box.half;

    // Room for the two ends of the segment and at most two face planes on each of the three axes.
    std::array<float, 8> cuts{};
    std::size_t count = 0;
    cuts[count++] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= PARALLEL_EPSILON) continue;
        for (float sign : {-1.0f, 1.0f}) {
            const float t = (sign * h[i] - p0[i]) / d[i];
            if (t > 0.0f && t < 1.0f) cuts[count++] = t;
        }
    }
    cuts[count++] = 1.0f;
    for (std::size_t i = 1; i < count; ++i) {  // at most eight entries: insertion sort
        for (std::size_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    }

    float bestT = 0.0f;
    float bestDistSq = BoxDistanceSq(p0, h);
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const float t0 = cuts[k];
        const float t1 = cuts[k + 1];
        // Equal cuts arise where the segment crosses two planes at once, through an edge or a
        // corner; the empty piece between them has nothing to minimise.
        if (t1 <= t0) continue;
        // No coordinate crosses a face plane within a piece, so its midpoint tells for the whole
        // piece which faces the segment is beyond.
        const float mid = 0.5f * (t0 + t1);
        float quadratic = 0.0f;
        float linear = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float x = p0[i] + mid * d[i];
            float offset = 0.0f;
            if (x > h[i]) {
                // Beyond a face, the excess on this axis is offset + t * d[i]. Summing the squares
                // gives a quadratic in t with its minimum at -linear / quadratic; an axis within
                // the slab adds nothing.
                offset = p0[i] - h[i];
            } else if (x < -h[i]) {
                offset = p0[i] + h[i];
            } else {
                continue;
            }
            quadratic += d[i] * d[i];
            linear += offset * d[i];
        }
        float t = t0;
        // With half extents of 1, p0 = (-3,2,0) and d = (6,0,0), the first piece is [0, 1/3]:
        // quadratic is 36 and linear is -2 * 6 = -12, so t = 1/3 and the squared distance falls
        // from 5 to 1. If quadratic is about zero the distance hardly changes over the piece, and
        // t0 serves.
        if (quadratic > PARALLEL_EPSILON) t = std::clamp(-linear / quadratic, t0, t1);
        for (float candidate : {t, t1}) {
            const float distSq = BoxDistanceSq(p0 + d * candidate, h);
            if (distSq < bestDistSq) {
                bestDistSq = distSq;
                bestT = candidate;
            }
        }
    }
    const Vector3 onSegment = a + (b - a) * bestT;
    const Vector3 local = p0 + d * bestT;
    const Vector3 onBox = ToWorld(box, ClampToBox(local, h));
    return {std::sqrt(bestDistSq), onSegment, onBox};
}

// Separating-axis test of two oriented boxes; touching boxes overlap.
bool BoxBoxOverlap(const Core& x, const Core& y) {
    const glm::mat3 ra = glm::mat3_cast(x.rotation);
    const glm::mat3 rb = glm::mat3_cast(y.rotation);
    glm::mat3 rot;
    glm::mat3 absRot;
    // Two nearly parallel edges have a cross product close to zero, and on such an axis rounding
    // alone could report a gap. The small addition to each absolute value keeps the radii ahead of
    // that noise, at the price of boxes a hair apart counting as overlapping.
    constexpr float EPS = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            rot[j][i] = Dot(ra[i], rb[j]);  // rot(i, j): axis i of x against axis j of y
            absRot[j][i] = std::abs(rot[j][i]) + EPS;
        }
    }
    const Vector3 tw = y.a - x.a;
    const Vector3 t{Dot(tw, ra[0]), Dot(tw, ra[1]), Dot(tw, ra[2])};
    const Vector3& ea = x.half;
    const Vector3& eb = y.half;
    // The axes of x come first, then those of y, then the nine cross products of an axis from
    // each. One axis with a gap proves the boxes apart, so the cheap face axes can end the test
    // early; overlap is certain only after all fifteen.
    for (int i = 0; i < 3; ++i) {
        const float rA = ea[i];
        const float rB = eb[0] * absRot[0][i] + eb[1] * absRot[1][i] + eb[2] * absRot[2][i];
        if (std::abs(t[i]) > rA + rB) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float rA = ea[0] * absRot[j][0] + ea[1] * absRot[j][1] + ea[2] * absRot[j][2];
        const float rB = eb[j];
        const float proj = t[0] * rot[j][0] + t[1] * rot[j][1] + t[2] * rot[j][2];
        if (std::abs(proj) > rA + rB) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float rA = ea[i1] * absRot[j][i2] + ea[i2] * absRot[j][i1];
            const float rB = eb[j1] * absRot[j2][i] + eb[j2] * absRot[j1][i];
            // The centre offset projected on the cross product of axis i of x and axis j of y,
            // written out in x's frame. The axis is not normalised: both radii carry the same
            // scale, so the comparison still holds.
            const float proj = t[i2] * rot[j][i1] - t[i1] * rot[j][i2];
            if (std::abs(proj) > rA + rB) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Ray tests (unit direction, origin known to be outside the shape)

// Entry distance of a ray into a sphere, or infinity.
float RaySphere(const Vector3& o, const Vector3& d, const Vector3& center, float radius) {
    const Vector3 m = o - center;
    const float b = Dot(m, d);
    const float c = LengthSq(m) - radius * radius;
    // Outside the sphere and heading away from its centre, the ray can't enter it.
    if (c > 0.0f && b > 0.0f) return NO_HIT;
    const float disc = b * b - c;
    if (disc < 0.0f) return NO_HIT;
    // From 5 units away, straight at a sphere of radius 1: b = -5, c = 24, disc = 1, and the entry
    // is at 5 - 1 = 4. The lower limit of 0 covers an origin that is already inside.
    return std::max(0.0f, -b - std::sqrt(disc));
}

// Entry distance of a ray into the capsule around [a, b], or infinity. The capsule is the union
// of its lateral cylinder and its two end spheres, so the first entry is the earliest of theirs.
float RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float radius) {
    float best = std::min(RaySphere(o, d, a, radius), RaySphere(o, d, b, radius));
    const Vector3 axis = b - a;
    const float axisSq = LengthSq(axis);
    if (axisSq > PARALLEL_EPSILON) {
        const Vector3 ao = o - a;
        // Taking out the part along the axis leaves a ray against a circle in the plane across it.
        // The direction left over is no longer of unit length, hence the qa factor in the
        // quadratic.
        const Vector3 dPerp = d - axis * (Dot(d, axis) / axisSq);
        const Vector3 oPerp = ao - axis * (Dot(ao, axis) / axisSq);
        const float qa = LengthSq(dPerp);
        // A ray along the axis never crosses the side from outside; the end spheres already cover
        // it.
        if (qa > PARALLEL_EPSILON) {
            const float qb = Dot(oPerp, dPerp);
            const float qc = LengthSq(oPerp) - radius * radius;
            const float disc = qb * qb - qa * qc;
            if (disc >= 0.0f) {
                const float t = (-qb - std::sqrt(disc)) / qa;
                if (t >= 0.0f) {
                    const float s = Dot(ao + d * t, axis) / axisSq;
                    // The quadratic is for an endless cylinder, so a hit past either end of the
                    // segment is dropped.
                    if (s >= 0.0f && s <= 1.0f) best = std::min(best, t);
                }
            }
        }
    }
    return best;
}

// Slab test of a local ray against [-half, half]. Returns the entry distance (infinity on a
// miss) and the local axis and sign of the entry face.
float RayBoxLocal(const Vector3& o, const Vector3& d, const Vector3& half, float maxDistance, int& axis,
                  float& sign) {
    float tMin = 0.0f;
    float tMax = maxDistance;
    axis = -1;
    sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab, the ray stays in or out of it for its whole length, and dividing
        // by d[i] would be meaningless.
        if (std::abs(d[i]) < PARALLEL_EPSILON) {
            if (o[i] < -half[i] || o[i] > half[i]) return NO_HIT;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-half[i] - o[i]) * inv;
        float t2 = (half[i] - o[i]) * inv;
        float faceSign = -1.0f;
        // A ray going down the axis meets the positive face first. From 5 with direction -1 and a
        // half extent of 1, t1 = 6 and t2 = 4 are swapped, and the entry face gets sign +1.
        if (t1 > t2) {
            std::swap(t1, t2);
            faceSign = 1.0f;
        }
        // The first slab that isn't parallel is taken even if its entry lies behind the origin, so
        // a hit always comes with an axis; a later slab replaces it only when entered later.
        if (t1 > tMin || axis < 0) {
            if (t1 > tMin) tMin = t1;
            axis = i;
            sign = faceSign;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return NO_HIT;
    }
    return axis < 0 ? NO_HIT : tMin;
}

Vector3 Corner(const Vector3& half, const Vector3& signs) { return half * signs; }

// Entry distance of a local ray into the box [-half, half] grown by `radius` (a rounded box):
// the expanded box gives the face hits, edge and corner regions fall back to the capsules
// around the box's edges.
float RayRoundedBoxLocal(const Vector3& o, const Vector3& d, const Vector3& half, float radius,
                         float maxDistance) {
    int axis = 0;
    float sign = 0.0f;
    const float t = RayBoxLocal(o, d, half + Vector3(radius), maxDistance, axis, sign);
    // Also true for NaN, which a plain t > maxDistance would let through.
    if (!(t <= maxDistance)) return NO_HIT;
    const Vector3 p = o + d * t;
    int outside = 0;
    Vector3 signs{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        signs[i] = p[i] >= 0.0f ? 1.0f : -1.0f;
        if (std::abs(p[i]) > half[i]) ++outside;
    }
    // Beyond at most one face of the inner box, the entry lies on a flat part of the rounded box,
    // where the grown box's surface is the real one.
    if (outside <= 1) return t;
    if (outside == 2) {
        int along = 0;
        for (int i = 0; i < 3; ++i) {
            // The one axis within the inner box is the direction of the edge; the other two signs
            // pick which of the four parallel edges it is.
            if (std::abs(p[i]) <= half[i]) along = i;
        }
        Vector3 s0 = signs;
        Vector3 s1 = signs;
        s0[along] = -1.0f;
        s1[along] = 1.0f;
        return RayCapsule(o, d, Corner(half, s0), Corner(half, s1), radius);
    }
    const Vector3 corner = Corner(half, signs);
    float best = NO_HIT;
    // Three edges meet at the corner. Flipping one sign at a time gives their far ends, and the
    // earliest hit on their capsules counts.
    for (int i = 0; i < 3; ++i) {
        Vector3 other = signs;
        other[i] = -other[i];
        best = std::min(best, RayCapsule(o, d, corner, Corner(half, other), radius));
    }
    return best;
}

Vector3 SafeUnit(const Vector3& v, const Vector3& fallback) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Core Core::Sphere(const Vector3& center, float radius) {
    Core core;
    core.kind = CoreKind::Point;
    core.a = center;
    core.b = center;
    core.radius = radius;
    return core;
}

Core Core::Capsule(const Vector3& a, const Vector3& b, float radius) {
    Core core;
    core.kind = CoreKind::Segment;
    core.a = a;
    core.b = b;
    core.radius = radius;
    return core;
}

Core Core::Box(const Vector3& center, const Quaternion& rotation, const Vector3& half) {
    Core core;
    core.kind = CoreKind::Box;
    core.a = center;
    core.b = center;
    core.rotation = glm::normalize(rotation);
    // Negative extents become zero, because clamping to [-half, half] needs the lower limit not to
    // exceed the upper. A box with a zero extent is a flat plate and still works.
    core.half = glm::max(half, Vector3(0.0f));
    return core;
}

// Sets t to the place of the result along [a, b], from 0 to 1. A segment shorter than about 1e-6
// gives t = 0 and the point a, which avoids a division by nearly zero.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b, float& t) {
    const Vector3 ab = b - a;
    const float lenSq = LengthSq(ab);
    t = lenSq > PARALLEL_EPSILON ? std::clamp(Dot(p - a, ab) / lenSq, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

ClosestPoints CoreDistance(const Core& x, const Core& y) {
    // Only pairs in the order point, segment, box are handled below, which relies on the values of
    // CoreKind rising that way. The points are swapped back so that onFirst still belongs to the
    // caller's x.
    if (static_cast<int>(x.kind) > static_cast<int>(y.kind)) {
        ClosestPoints swapped = CoreDistance(y, x);
        std::swap(swapped.onFirst, swapped.onSecond);
        return swapped;
    }
    switch (x.kind) {
        case CoreKind::Point:
            switch (y.kind) {
                case CoreKind::Point:
                    return PointPoint(x.a, y.a);
                case CoreKind::Segment:
                    return PointSegment(x.a, y.a, y.b);
                case CoreKind::Box:
                    return PointBox(x.a, y);
            }
            break;
        case CoreKind::Segment:
            if (y.kind == CoreKind::Segment) {
                if (Upright(x.a, x.b) && Upright(y.a, y.b)) {
                    // The ends of an upright segment may come either way up, so they are passed as
                    // the lower and then the higher y.
                    return UprightSegments(x.a.x, x.a.z, std::min(x.a.y, x.b.y), std::max(x.a.y, x.b.y),
                                           y.a.x, y.a.z, std::min(y.a.y, y.b.y), std::max(y.a.y, y.b.y));
                }
                return SegmentSegment(x.a, x.b, y.a, y.b);
            }
            if (Upright(x.a, x.b) && AxisAligned(y.rotation)) {
                return UprightSegmentAlignedBox(x.a.x, x.a.z, std::min(x.a.y, x.b.y), std::max(x.a.y, x.b.y),
                                                y.a - y.half, y.a + y.half);
            }
            return SegmentBox(x.a, x.b, y);
        case CoreKind::Box:
            break;
    }
    // Two boxes end here with a distance of zero and their centres, which is no measured distance;
    // Overlap sends such pairs to BoxBoxOverlap before asking for one.
    return {0.0f, x.a, y.a};
}

bool Overlap(const Core& x, const Core& y) {
    if (x.kind == CoreKind::Box && y.kind == CoreKind::Box) return BoxBoxOverlap(x, y);
    return CoreDistance(x, y).distance <= x.radius + y.radius;
}

Bounds BoxBounds(const Core& box) {
    const glm::mat3 m = glm::mat3_cast(box.rotation);
    Vector3 e{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // Each world axis collects the reach of the three box axes along it. Half extents (2,1,1)
        // turned by 90 degrees about y give (1,1,2).
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * box.half[j];
    }
    return {box.a, e + Vector3(box.radius)};
}

// Expects a unit direction, so that t is a distance. The hit is written only when the result is
// Hit; on the other results it keeps what the caller had in it.
CastResult Cast(const Core& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
                float castRadius, CastHit& hit) {
    const float radius = shape.radius + castRadius;
    const Core probe = Core::Sphere(origin, 0.0f);
    const ClosestPoints start = CoreDistance(probe, shape);
    if (start.distance <= radius) return CastResult::StartsInside;

    float t = NO_HIT;
    Vector3 normal{0.0f, 0.0f, 0.0f};
    switch (shape.kind) {
        case CoreKind::Point:
            t = RaySphere(origin, direction, shape.a, radius);
            break;
        case CoreKind::Segment:
            t = RayCapsule(origin, direction, shape.a, shape.b, radius);
            break;
        case CoreKind::Box: {
            const Vector3 o = ToLocal(shape, origin);
            const Vector3 d = glm::inverse(shape.rotation) * direction;
            if (radius <= 0.0f) {
                int axis = 0;
                float sign = 0.0f;
                t = RayBoxLocal(o, d, shape.half, maxDistance, axis, sign);
                // A sharp box takes its normal from the entered face: the centre then lies on the
                // surface, and its closest point would coincide with it.
                if (t <= maxDistance && axis >= 0) {
                    Vector3 local{0.0f, 0.0f, 0.0f};
                    local[axis] = sign;
                    normal = shape.rotation * local;
                }
            } else {
                t = RayRoundedBoxLocal(o, d, shape.half, radius, maxDistance);
            }
            break;
        }
    }
    if (!(t <= maxDistance)) return CastResult::Miss;

    const Vector3 center = origin + direction * t;
    if (shape.kind != CoreKind::Box || radius > 0.0f) {
        const ClosestPoints closest = CoreDistance(Core::Sphere(center, 0.0f), shape);
        // With a radius, the centre stops that far from the core, so the line from the core's
        // closest point to it is the normal. If the two nearly coincide, the normal faces back
        // along the ray.
        normal = SafeUnit(center - closest.onSecond, -direction);
    }
    hit.distance = t;
    hit.normal = normal;
    // From the sphere's centre back to the shape's surface. A cast sphere of 0.5 sent from 5 units
    // away at a sphere of radius 1 stops at t = 3.5, with its centre 1.5 from the target's; the
    // point is then at 1.
    hit.point = center - normal * castRadius;
    return CastResult::Hit;
}

}  // namespace Platform::PhysicsDetail
