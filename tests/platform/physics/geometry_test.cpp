// Exact primitive tests behind every query: closest points, overlaps and casts.

#include "platform/physics/detail/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Platform::PhysicsDetail {
namespace {

// Checks closest points, overlaps, casts and bounds of the Core shapes against values worked out
// by hand, and the distance shortcuts for upright shapes against the general solution. Most tests
// walk a local table in one loop, where SCOPED_TRACE puts the row's name into a failure message.
// Spheres and capsules of radius 0 stand for bare points and segments, so the same calls cover
// those too. The tests share only the tolerance and the unit box helper, and run in any order.
constexpr float EPS = 1e-5f;

// The last argument of Core::Box is half the size, so the faces lie 0.5 from the centre. The
// expected numbers below count on that: a point at x = 2 is 1.5 from the box at the origin.
Core UnitBox(const Vector3& center = {0, 0, 0}, const Quaternion& rotation = Math::Identity()) {
    return Core::Box(center, rotation, {0.5f, 0.5f, 0.5f});
}

// Overlapping shapes report 0, not a negative depth. For the rotated box, the 45 degree turn
// brings a vertical edge to x = sqrt(0.5) = 0.707, so the segment starting at x = 3 is 2.293 away.
TEST(Geometry, CoreDistancesMatchHandComputedValues) {
    struct Case {
        const char* name;
        Core a;
        Core b;
        float distance;
    };
    const Case cases[] = {
        {"point-point", Core::Sphere({0, 0, 0}, 0), Core::Sphere({3, 4, 0}, 0), 5.0f},
        {"point-segment middle", Core::Sphere({0, 2, 0}, 0), Core::Capsule({-1, 0, 0}, {1, 0, 0}, 0), 2.0f},
        {"point-segment end", Core::Sphere({4, 0, 0}, 0), Core::Capsule({-1, 0, 0}, {1, 0, 0}, 0), 3.0f},
        {"point-box face", Core::Sphere({2, 0, 0}, 0), UnitBox(), 1.5f},
        {"point-box corner", Core::Sphere({1.5f, 1.5f, 0.5f}, 0), UnitBox(), std::sqrt(2.0f)},
        {"point inside box", Core::Sphere({0.1f, 0, 0}, 0), UnitBox(), 0.0f},
        {"segment-segment crossing", Core::Capsule({-1, 0, 0}, {1, 0, 0}, 0),
         Core::Capsule({0, 1, -1}, {0, 1, 1}, 0), 1.0f},
        {"segment-segment parallel", Core::Capsule({0, 0, 0}, {2, 0, 0}, 0),
         Core::Capsule({1, 3, 0}, {5, 3, 0}, 0), 3.0f},
        {"degenerate segments", Core::Capsule({0, 0, 0}, {0, 0, 0}, 0),
         Core::Capsule({0, 2, 0}, {0, 2, 0}, 0), 2.0f},
        {"segment over box", Core::Capsule({-3, 2, 0}, {3, 2, 0}, 0), UnitBox(), 1.5f},
        {"segment past box edge", Core::Capsule({1.5f, 1.5f, -3}, {1.5f, 1.5f, 3}, 0), UnitBox(),
         std::sqrt(2.0f)},
        {"segment through box", Core::Capsule({-3, 0, 0}, {3, 0, 0}, 0), UnitBox(), 0.0f},
        {"segment toward rotated box corner", Core::Capsule({3, 0, 0}, {5, 0, 0}, 0),
         UnitBox({0, 0, 0}, Math::AngleAxis(45.0f, Math::UP)), 3.0f - std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClosestPoints ab = CoreDistance(c.a, c.b);
        EXPECT_NEAR(ab.distance, c.distance, EPS);
        // The distance and the two points are separate results and must agree, also at 0, where
        // both points have to coincide.
        EXPECT_NEAR(glm::length(ab.onFirst - ab.onSecond), c.distance, EPS);
        // Symmetric, with the points swapped.
        const ClosestPoints ba = CoreDistance(c.b, c.a);
        EXPECT_NEAR(ba.distance, c.distance, EPS);
        // The parallel segments face each other from x = 1 to x = 2 and so have many closest
        // pairs. Comparing points, not just distances, also demands that swapping the arguments
        // picks the same pair.
        EXPECT_NEAR(glm::length(ba.onFirst - ab.onSecond), 0.0f, EPS);
    }
}

// Upright capsules and axis-aligned boxes take closed forms of their own; they must agree with
// the general solution, which a tilt far below any game's scale sends them to.
TEST(Geometry, UprightPairsAgreeWithTheGeneralSolution) {
    std::uint32_t state = 12345u;
    // The unsigned state wraps at 32 bits by design. Its upper 24 bits divided by 2^24 give a
    // fraction from 0 to just below 1, and a float holds 24 bits exactly.
    const auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    // Both ends get the very same x and z, which is what makes the capsule upright. The height may
    // come out as 0, leaving a single point.
    const auto upright = [&](float x, float z) {
        const float y = next(-2.0f, 2.0f);
        return Core::Capsule({x, y, z}, {x, y + next(0.0f, 2.0f), z}, 0.0f);
    };
    // Shifting one end is enough to break the equality of x. For |x| up to 1 neighbouring floats
    // are at most about 1.2e-7 apart, so 1e-6 survives rounding, yet it moves the distance far
    // less than the 1e-4 allowed below.
    const auto tilted = [](const Core& c) {
        Core t = c;
        t.b.x += 1e-6f;
        return t;
    };
    for (int i = 0; i < 500; ++i) {
        const Core first = upright(next(-1.0f, 1.0f), next(-1.0f, 1.0f));
        const Core second = upright(next(-1.0f, 1.0f), next(-1.0f, 1.0f));
        const Core ground =
            Core::Box({next(-1.0f, 1.0f), next(-3.0f, 3.0f), next(-1.0f, 1.0f)}, Math::Identity(),
                      {next(0.1f, 2.0f), next(0.1f, 2.0f), next(0.1f, 2.0f)});
        for (const Core* other : {&second, &ground}) {
            const ClosestPoints fast = CoreDistance(first, *other);
            const ClosestPoints general = CoreDistance(tilted(first), *other);
            SCOPED_TRACE(i);
            EXPECT_NEAR(fast.distance, general.distance, 1e-4f);
            EXPECT_NEAR(glm::length(fast.onFirst - fast.onSecond), fast.distance, 1e-5f);
            // The normal is the gap divided by its length, so for touching or nearly touching
            // shapes it would be 0/0 or mostly rounding error. Such pairs are compared by distance
            // only.
            if (general.distance > 1e-3f) {
                const Vector3 fastNormal = (fast.onFirst - fast.onSecond) / fast.distance;
                const Vector3 generalNormal = (general.onFirst - general.onSecond) / general.distance;
                // A dot product of 0.999 allows the two directions to differ by about 2.6 degrees.
                EXPECT_GT(glm::dot(fastNormal, generalNormal), 0.999f);
            }
            // Reported points lie on the shapes.
            EXPECT_NEAR(CoreDistance(Core::Sphere(fast.onFirst, 0.0f), first).distance, 0.0f, 1e-5f);
            // A point inside a box also measures 0, so for the ground this accepts interior points
            // as well as surface ones.
            EXPECT_NEAR(CoreDistance(Core::Sphere(fast.onSecond, 0.0f), *other).distance, 0.0f, 1e-5f);
        }
    }
}

TEST(Geometry, OverlapCountsTouchingAndRejectsJustApart) {
    struct Case {
        const char* name;
        Core a;
        Core b;
        bool overlap;
    };
    // Wide enough that rounding near 1 cannot turn the apart cases into touching ones.
    const float gap = 1e-3f;
    const Core box = UnitBox();
    const Core turned = UnitBox({1.2f, 0, 0}, Math::AngleAxis(45.0f, Math::UP));
    // The sphere near the corner is 0.4 past the box on two axes, so 0.566 from its edge and clear
    // of the radius 0.5, although their bounding boxes overlap. The turned box at x = 1.3 reaches
    // back to 0.593 and stays clear of the face at 0.5.
    const Case cases[] = {
        {"spheres touching", Core::Sphere({0, 0, 0}, 1), Core::Sphere({2, 0, 0}, 1), true},
        {"spheres apart", Core::Sphere({0, 0, 0}, 1), Core::Sphere({2 + gap, 0, 0}, 1), false},
        {"sphere on box face", Core::Sphere({1, 0, 0}, 0.5f), box, true},
        {"sphere off box face", Core::Sphere({1 + gap, 0, 0}, 0.5f), box, false},
        {"sphere near box corner", Core::Sphere({0.9f, 0.9f, 0}, 0.5f), box, false},
        {"capsule around sphere", Core::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
         Core::Sphere({0, 0, 0.9f}, 0.4f), true},
        {"capsules apart", Core::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
         Core::Capsule({1 + gap, -1, 0}, {1 + gap, 1, 0}, 0.5f), false},
        {"capsule on box", Core::Capsule({0, 1, 0}, {0, 2, 0}, 0.5f), box, true},
        {"boxes sharing a face", box, UnitBox({1, 0, 0}), true},
        {"boxes apart", box, UnitBox({1 + gap, 0, 0}), false},
        // The turned box's corner reaches 1.2 - sqrt(0.5) = 0.49 < 0.5: it pokes into the first.
        {"turned box corner inside", box, turned, true},
        {"turned box corner outside", box, UnitBox({1.3f, 0, 0}, Math::AngleAxis(45.0f, Math::UP)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
        // Rows list a pair one way round, so the swapped call covers the other order of shape
        // kinds.
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
    }
}

// A ray is a cast of radius 0. Normals point out of the shape, back toward the ray: the capsule's
// lower cap starts at y = 3 - 0.5 = 2.5 and faces down.
TEST(Geometry, RaysReportEntryDistanceAndSurfaceNormal) {
    struct Case {
        const char* name;
        Core shape;
        Vector3 origin;
        Vector3 direction;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {
        {"sphere", Core::Sphere({5, 0, 0}, 1), {0, 0, 0}, {1, 0, 0}, 4.0f, {-1, 0, 0}},
        {"capsule side",
         Core::Capsule({5, -1, 0}, {5, 1, 0}, 0.5f),
         {0, 0.5f, 0},
         {1, 0, 0},
         4.5f,
         {-1, 0, 0}},
        {"capsule cap", Core::Capsule({0, 3, 0}, {0, 5, 0}, 0.5f), {0, 0, 0}, {0, 1, 0}, 2.5f, {0, -1, 0}},
        {"box face", UnitBox({0, 0, 4}), {0, 0, 0}, {0, 0, 1}, 3.5f, {0, 0, -1}},
        {"box from below", UnitBox({0, 3, 0}), {0.2f, 0, 0.2f}, {0, 1, 0}, 2.5f, {0, -1, 0}},
        {"rotated box",
         UnitBox({3, 0, 0}, Math::AngleAxis(90.0f, Math::UP)),
         {0, 0, 0},
         {1, 0, 0},
         2.5f,
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CastHit hit;
        // The fields of hit are compared below, so anything but a hit has to end the test here.
        ASSERT_EQ(Cast(c.shape, c.origin, c.direction, 100.0f, 0.0f, hit), CastResult::Hit);
        EXPECT_NEAR(hit.distance, c.distance, EPS);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - (c.origin + c.direction * c.distance)), 0.0f, 1e-4f);
        // Too short to reach: a miss.
        EXPECT_EQ(Cast(c.shape, c.origin, c.direction, c.distance - 0.01f, 0.0f, hit), CastResult::Miss);
    }
}

// Starting inside has a result of its own, apart from a miss, so callers can tell the two cases
// from each other.
TEST(Geometry, RayStartingInsideOrPointingAwayDoesNotHit) {
    CastHit hit;
    EXPECT_EQ(Cast(UnitBox(), {0.1f, 0, 0}, {1, 0, 0}, 10.0f, 0.0f, hit), CastResult::StartsInside);
    EXPECT_EQ(Cast(Core::Sphere({0, 0, 0}, 1), {0, 0, 0}, {1, 0, 0}, 10.0f, 0.0f, hit),
              CastResult::StartsInside);
    EXPECT_EQ(Cast(Core::Sphere({5, 0, 0}, 1), {0, 0, 0}, {-1, 0, 0}, 10.0f, 0.0f, hit), CastResult::Miss);
    // The ray runs toward the box along z but at y = 2, which is 1.5 above its top face.
    EXPECT_EQ(Cast(UnitBox({0, 0, 4}), {0, 2, 0}, {0, 0, 1}, 10.0f, 0.0f, hit), CastResult::Miss);
}

// The distance is how far the sphere's centre travels, while the point lies on the surface that
// was hit. For the first row the centre stops at 5 - 1 - 0.5 = 3.5 and the point is at x = 4.
TEST(Geometry, SphereCastsMeetFacesEdgesAndCorners) {
    struct Case {
        const char* name;
        Core shape;
        Vector3 origin;
        Vector3 direction;
        float radius;
        float distance;
        Vector3 point;
    };
    // In the corner row the path passes the corner 0.3 off in both y and z. Contact comes when the
    // remaining x offset is sqrt(0.25 - 0.09 - 0.09) = 0.265, so at about 4.235.
    const Case cases[] = {
        {"sphere", Core::Sphere({5, 0, 0}, 1), {0, 0, 0}, {1, 0, 0}, 0.5f, 3.5f, {4, 0, 0}},
        {"capsule",
         Core::Capsule({5, -1, 0}, {5, 1, 0}, 0.5f),
         {0, 0, 0},
         {1, 0, 0},
         0.5f,
         4.0f,
         {4.5f, 0, 0}},
        {"box face", UnitBox({5, 0, 0}), {0, 0, 0}, {1, 0, 0}, 0.5f, 4.0f, {4.5f, 0, 0}},
        // Passing the box's edge at x = 4.5, z = 0.5 with the sphere's centre at z = 0.9: it
        // touches the edge when its centre is 0.5 away from it, i.e. at x = 4.5 - 0.3.
        {"box edge", UnitBox({5, 0, 0}), {0, 0, 0.9f}, {1, 0, 0}, 0.5f, 4.2f, {4.5f, 0, 0.5f}},
        {"box corner",
         UnitBox({5, 0, 0}),
         {0, 0.8f, 0.8f},
         {1, 0, 0},
         0.5f,
         4.5f - std::sqrt(0.25f - 0.09f - 0.09f),
         {4.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CastHit hit;
        ASSERT_EQ(Cast(c.shape, c.origin, c.direction, 100.0f, c.radius, hit), CastResult::Hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - c.point), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-4f);
    }
    // The first cast passes the corner 0.36 off in y and z, which is 0.509 away and just over the
    // radius.
    CastHit hit;
    // Clearing the corner by a hair is a miss.
    EXPECT_EQ(Cast(UnitBox({5, 0, 0}), {0, 0.86f, 0.86f}, {1, 0, 0}, 100.0f, 0.5f, hit), CastResult::Miss);
    // The centre is outside the box, but only 0.3 from its face at x = 4.5, so a sphere of radius
    // 0.5 already overlaps at the start.
    EXPECT_EQ(Cast(UnitBox({5, 0, 0}), {4.2f, 0, 0}, {1, 0, 0}, 100.0f, 0.5f, hit), CastResult::StartsInside);
}

// A 45 degree turn about the vertical widens the half size in x from 0.5 to 0.707 and leaves y
// alone. A capsule's bounds are those of its segment grown by the radius on every side, so y from
// 0 to 2 becomes -0.5 to 2.5.
TEST(Geometry, BoundsEncloseRotatedShapes) {
    const Bounds box = ShapeBounds(UnitBox({1, 2, 3}, Math::AngleAxis(45.0f, Math::UP)));
    EXPECT_NEAR(box.extents.x, std::sqrt(0.5f), EPS);
    EXPECT_NEAR(box.extents.y, 0.5f, EPS);
    EXPECT_EQ(box.center, Vector3(1, 2, 3));
    const Bounds capsule = ShapeBounds(Core::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f));
    EXPECT_EQ(capsule.min(), Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(capsule.max(), Vector3(0.5f, 2.5f, 0.5f));
}

}  // namespace
}  // namespace Platform::PhysicsDetail
