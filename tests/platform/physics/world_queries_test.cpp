// Overlap, ray and sphere-sweep queries of the physics world: exact edges, layer masks, the
// trigger rule, ordering and bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/physics_world.hpp"
#include "tests/platform/physics/world_fixture.hpp"

namespace Platform::Testing {
namespace {

// Builds a layer mask with one bit per listed layer: {0, 8} gives 1 | 256 = 257, and an empty list
// gives 0. Layers must lie in 0 to 31, since shifting a 32-bit value further is undefined; the
// unsigned 1u keeps layer 31 well defined.
std::uint32_t Mask(std::initializer_list<int> layers) {
    std::uint32_t mask = 0;
    for (int layer : layers) mask |= 1u << layer;
    return mask;
}

// Straddles the query radius of 1 by a thousandth on each side. Each shape that must be found is
// paired with a twin on the opposite side that must not be, so a test against bounds grown too
// far, or a wrong sign on one axis, would change the list.
TEST(WorldOverlap, FindsShapesJustInsideAndNotJustOutsideTheRadius) {
    PhysicsWorld world;
    // Each shape's nearest surface point lies 0.999 or 1.001 from the origin.
    const ColliderHandle sphereIn = world.CreateCollider(SphereDesc({1.499f, 0, 0}, 0.5f));
    const ColliderHandle sphereOut = world.CreateCollider(SphereDesc({-1.501f, 0, 0}, 0.5f));
    // The box is 2 wide, so its half size of 1 puts the near face at 1.999 - 1 = 0.999.
    const ColliderHandle boxIn = world.CreateCollider(BoxDesc({0, 1.999f, 0}, {2, 2, 2}));
    const ColliderHandle boxOut = world.CreateCollider(BoxDesc({0, -2.001f, 0}, {2, 2, 2}));
    // The capsule's length of 4 lies across the z offset, so only its radius shortens the
    // distance: 1.499 - 0.5 = 0.999.
    const ColliderHandle capsuleIn = world.CreateCollider(CapsuleDesc({0, 0, 1.499f}, 0.5f, 4));
    const ColliderHandle capsuleOut = world.CreateCollider(CapsuleDesc({0, 0, -1.501f}, 0.5f, 4));
    (void)sphereOut;
    (void)boxOut;
    (void)capsuleOut;

    std::vector<ColliderHandle> found;
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    // Creation order, whatever the broadphase layout.
    EXPECT_EQ(found, (std::vector<ColliderHandle>{sphereIn, boxIn, capsuleIn}));
}

// All four spheres reach the origin (centre 0.5 away, radius 0.5), so distance never decides here;
// what is missing from a result was removed by the layer, the trigger rule or the disabled state.
TEST(WorldOverlap, LayerMaskAndTriggerRuleFilter) {
    PhysicsWorld world;
    const ColliderHandle onDefault = world.CreateCollider(SphereDesc({0.5f, 0, 0}, 0.5f, 0));
    const ColliderHandle onEight = world.CreateCollider(SphereDesc({-0.5f, 0, 0}, 0.5f, 8));
    const ColliderHandle trigger = world.CreateCollider(SphereDesc({0, 0.5f, 0}, 0.5f, 8, true));
    const ColliderHandle disabled = world.CreateCollider(SphereDesc({0, -0.5f, 0}, 0.5f, 8));
    // The disabled sphere sits on layer 8, which all four masks below include, so its absence from
    // every result can only come from being switched off.
    world.SetColliderEnabled(disabled, false);

    std::vector<ColliderHandle> found;
    // A filter that names no trigger rule follows the world's own setting, which lets triggers
    // through at first. Each call replaces the contents of found, so one vector serves all four
    // queries.
    world.OverlapSphere({0, 0, 0}, 1.0f, {Mask({8})}, found);
    EXPECT_EQ(found, (std::vector<ColliderHandle>{onEight, trigger}));
    world.OverlapSphere({0, 0, 0}, 1.0f, {Mask({8}), QueryTriggerInteraction::Ignore}, found);
    EXPECT_EQ(found, (std::vector<ColliderHandle>{onEight}));
    // The world-wide switch only changes the queries that leave the trigger rule open: the next
    // one loses the trigger, while the one after asks for Collide and gets it back.
    world.SetQueriesHitTriggers(false);
    world.OverlapSphere({0, 0, 0}, 1.0f, {Mask({0, 8})}, found);
    EXPECT_EQ(found, (std::vector<ColliderHandle>{onDefault, onEight}));
    world.OverlapSphere({0, 0, 0}, 1.0f, {Mask({0, 8}), QueryTriggerInteraction::Collide}, found);
    EXPECT_EQ(found, (std::vector<ColliderHandle>{onDefault, onEight, trigger}));
}

// All five spheres overlap the query, but the buffer holds three. The return value is the number
// written, not the number that matched, and the kept ones are the oldest colliders.
TEST(WorldOverlap, CallerBufferGetsTheFirstResults) {
    PhysicsWorld world;
    std::vector<ColliderHandle> created;
    for (int i = 0; i < 5; ++i)
        created.push_back(world.CreateCollider(SphereDesc({0, 0, 0.1f * static_cast<float>(i)}, 0.5f)));
    ColliderHandle buffer[3];
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.0f, {}, std::span<ColliderHandle>(buffer)), 3u);
    EXPECT_EQ(buffer[0], created[0]);
    EXPECT_EQ(buffer[2], created[2]);
}

TEST(WorldOverlap, OwnersComeInTheHandlesOrderWithoutOwnerlessColliders) {
    PhysicsWorld world;
    // Stand-ins: the world hands owners back without looking at them.
    std::max_align_t tokens[4];
    // The token addresses are only compared, never read through as Collider objects. Using
    // max_align_t elements gives four distinct, well aligned addresses.
    const auto owner = [&tokens](int i) { return reinterpret_cast<Collider*>(&tokens[i]); };
    // Creation order differs from the spatial order; one collider on each side has no owner,
    // one is filtered out by layer and one lies out of reach.
    const auto make = [&world](ColliderDesc desc, Collider* withOwner) {
        // The description is taken by value, so setting the owner here changes only this copy.
        desc.owner = withOwner;
        return world.CreateCollider(desc);
    };
    make(SphereDesc({0.6f, 0, 0}, 0.5f), nullptr);
    make(SphereDesc({0, 0, 0.6f}, 0.5f), owner(0));
    // In reach like its neighbours, but on layer 8, so owner(1) must not show up under the layer 0
    // filter.
    make(SphereDesc({-0.6f, 0, 0}, 0.5f, 8), owner(1));
    make(SphereDesc({0, 0, -0.6f}, 0.5f), owner(2));
    make(SphereDesc({0, 0.6f, 0}, 0.5f), nullptr);
    // Out of reach and sharing owner(3) with the next collider, so owner(3) must be listed once,
    // for the near collider alone.
    make(SphereDesc({5, 0, 0}, 0.5f), owner(3));
    make(SphereDesc({0, -0.6f, 0}, 0.5f), owner(3));
    const QueryFilter defaultOnly{Mask({0})};

    std::vector<ColliderHandle> handles;
    world.OverlapSphere({0, 0, 0}, 1.0f, defaultOnly, handles);
    std::vector<Collider*> expected;
    // The expected list is derived from the handle query by dropping colliders without an owner,
    // which ties the order of the two queries together.
    for (ColliderHandle handle : handles) {
        if (Collider* c = world.Owner(handle)) expected.push_back(c);
    }
    // Pinning the derived list to literal owners keeps the comparison below from passing when both
    // queries go wrong in the same way.
    ASSERT_EQ(expected, (std::vector<Collider*>{owner(0), owner(2), owner(3)}));
    std::vector<Collider*> owners{owner(1)};  // replaced, not appended to
    world.OverlapSphereOwners({0, 0, 0}, 1.0f, defaultOnly, owners);
    EXPECT_EQ(owners, expected);

    // A caller buffer gets the first owners; ownerless colliders take no room in it.
    for (std::size_t size = 0; size <= 4; ++size) {
        std::vector<Collider*> buffer(size, nullptr);
        const std::size_t written =
            world.OverlapSphereOwners({0, 0, 0}, 1.0f, defaultOnly, std::span<Collider*>(buffer));
        const std::size_t expectedCount = std::min(size, expected.size());
        ASSERT_EQ(written, expectedCount) << "buffer of " << size;
        for (std::size_t i = 0; i < written; ++i) EXPECT_EQ(buffer[i], expected[i]) << "buffer of " << size;
        // Slots past the returned count must be left as they were, here null.
        for (std::size_t i = written; i < size; ++i) EXPECT_EQ(buffer[i], nullptr) << "buffer of " << size;
    }
    std::vector<Collider*> none;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    world.OverlapSphereOwners({nan, 0, 0}, 1.0f, {}, none);
    EXPECT_TRUE(none.empty());
}

// The overlap query and the start test of a sphere sweep measure the same exact distance by
// separate routes. At the smallest radius the sweep counts a shape, and one float below it,
// the overlap query must say the same, for every kind of shape in any placement.
TEST(WorldOverlap, AgreesWithTheSweepStartTestAtTheTouchingRadius) {
    // The fixed seed makes the generator produce the same sequence on each run, so a reported
    // round can be repeated.
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::uniform_real_distribution<float> degrees(0.0f, 360.0f);
    std::uniform_real_distribution<float> extent(0.2f, 1.5f);
    const ShapeType kinds[] = {ShapeType::Sphere, ShapeType::Capsule, ShapeType::Character, ShapeType::Box};
    for (int round = 0; round < 40; ++round) {
        for (const ShapeType kind : kinds) {
            PhysicsWorld world;
            ColliderDesc desc;
            desc.shape.type = kind;
            desc.shape.center = {coordinate(random) * 0.1f, coordinate(random) * 0.1f, 0.0f};
            desc.shape.size = {extent(random), extent(random), extent(random)};
            desc.shape.radius = extent(random) * 0.5f;
            // Adding at least 0.2 to twice the radius keeps a straight section between the caps
            // before scaling.
            desc.shape.height = desc.shape.radius * 2.0f + extent(random);
            // Cycles the axis through x, y and z from round to round.
            desc.shape.direction = round % 3;
            desc.pose.position = {coordinate(random), coordinate(random), coordinate(random)};
            desc.pose.rotation = Math::Euler(degrees(random), degrees(random), degrees(random));
            // The three factors are drawn separately, so the scale is in general not uniform,
            // which is where two ways of measuring a rounded shape are most likely to part.
            desc.pose.scale = {extent(random), extent(random), extent(random)};
            const ColliderHandle shape = world.CreateCollider(desc);
            const Vector3 center{coordinate(random), coordinate(random), coordinate(random)};

            // A sweep of length zero can only report what it starts in. Such a hit is recognised
            // by distance 0 and a point equal to the sweep's own centre.
            const auto sweepStartsTouching = [&](float radius) {
                std::vector<WorldHit> hits;
                world.SphereCastAll(center, radius, {0, 0, 1}, 0.0f, {}, hits);
                return std::any_of(hits.begin(), hits.end(), [&](const WorldHit& hit) {
                    return hit.collider == shape && hit.distance == 0.0f && hit.point == center;
                });
            };
            // The world holds a single collider, so the result is either exactly that handle or
            // empty.
            const auto overlaps = [&](float radius) {
                std::vector<ColliderHandle> found;
                world.OverlapSphere(center, radius, {}, found);
                return found == std::vector<ColliderHandle>{shape};
            };
            SCOPED_TRACE(::testing::Message() << "round " << round << ", shape " << static_cast<int>(kind));
            // The centre already lies in or on the shape, so there is no radius that misses and
            // nothing to bisect; agreement at radius 0 is enough.
            if (sweepStartsTouching(0.0f)) {
                EXPECT_TRUE(overlaps(0.0f));
                continue;
            }
            // Bisection over the ordering of positive floats (their bit patterns).
            std::uint32_t outside = 0;
            // The pattern 0 is the radius 0.0, just shown to miss. Positions differ by at most 6
            // per axis, about 10.4 in all, and the shape's own offset adds less than 1, so a
            // radius of 20 is sure to touch.
            std::uint32_t inside = std::bit_cast<std::uint32_t>(20.0f);
            ASSERT_TRUE(sweepStartsTouching(std::bit_cast<float>(inside)));
            // Throughout the loop the radius in outside misses and the one in inside touches. Each
            // pass halves the gap, so after about 30 passes the two are neighbouring floats with
            // the exact boundary between them.
            while (inside - outside > 1) {
                const std::uint32_t middle = outside + (inside - outside) / 2;
                (sweepStartsTouching(std::bit_cast<float>(middle)) ? inside : outside) = middle;
            }
            EXPECT_TRUE(overlaps(std::bit_cast<float>(inside)));
            EXPECT_FALSE(overlaps(std::bit_cast<float>(outside)));
        }
    }
}

// Walks one box through each kind of change and queries after every one without a step in between,
// so the queries must see changes at once. At x = 1.2 with half size 0.5 the near face is at 0.7,
// inside the radius.
TEST(WorldOverlap, FollowsMovedAndResizedColliders) {
    PhysicsWorld world;
    const ColliderHandle box = world.CreateCollider(BoxDesc({10, 0, 0}, {1, 1, 1}));
    std::vector<ColliderHandle> found;
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    EXPECT_TRUE(found.empty());
    Pose pose;
    pose.position = {1.2f, 0, 0};
    world.SetColliderPose(box, pose);
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    EXPECT_EQ(found.size(), 1u);
    ShapeParams smaller;
    smaller.type = ShapeType::Box;
    // Half size 0.1 moves the near face back to 1.2 - 0.1 = 1.1, out of reach, while the position
    // stays the same.
    smaller.size = {0.2f, 0.2f, 0.2f};
    world.SetColliderShape(box, smaller);
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    EXPECT_TRUE(found.empty());
    // Scale grows the box again (half size 0.1 * 3 = 0.3 reaches x = 0.9).
    pose.scale = {3, 3, 3};
    world.SetColliderPose(box, pose);
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    EXPECT_EQ(found.size(), 1u);
    world.DestroyCollider(box);
    world.OverlapSphere({0, 0, 0}, 1.0f, {}, found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(world.IsValid(box));
}

// A collider keeps what its core takes from its rotation, scale and shape while only its position
// changes; whatever sequence of moves, turns, rescales and reshapes it went through, it must end
// up exactly where a collider created at its last pose is.
TEST(WorldOverlap, MovedCollidersEndExactlyWhereNewOnesWouldBe) {
    ShapeParams box;
    box.type = ShapeType::Box;
    box.center = {0.25f, 0.5f, -0.125f};
    box.size = {1.0f, 2.0f, 0.5f};
    ShapeParams sphere;
    sphere.type = ShapeType::Sphere;
    sphere.center = {0.0f, 0.75f, 0.3f};
    sphere.radius = 0.4f;
    ShapeParams capsule;
    capsule.type = ShapeType::Capsule;
    capsule.center = {0.1f, 1.0f, 0.0f};
    capsule.radius = 0.3f;
    capsule.height = 2.5f;
    capsule.direction = 2;
    ShapeParams character;
    character.type = ShapeType::Character;
    character.center = {0.0f, 0.85f, 0.2f};
    character.radius = 0.35f;
    character.height = 1.7f;

    const Quaternion yaw = glm::angleAxis(0.7f, Vector3(0, 1, 0));
    const Quaternion tilt = glm::angleAxis(0.4f, glm::normalize(Vector3(1, 0, 1)));
    struct Step {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        bool reshape = false;  // a larger radius and height, set before this pose
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Vector3 one(1.0f);
    const Quaternion none = Math::Identity();
    const Case cases[] = {
        {"moved", {{{1, 0, 0}, none, one}, {{1.5f, 0.25f, -3}, none, one}, {{-2, 0, 7}, none, one}}},
        {"moved while turned", {{{0, 0, 0}, tilt, one}, {{3, 1, 0}, tilt, one}, {{3.5f, 1, 2}, tilt, one}}},
        {"turned in place, then moved",
         {{{2, 0, 2}, none, one}, {{2, 0, 2}, yaw, one}, {{2, 0, 2}, tilt, one}, {{4, 0, 2}, tilt, one}}},
        {"rescaled, then moved",
         {{{1, 0, 1}, yaw, one}, {{1, 0, 1}, yaw, {2, 0.5f, 1.5f}}, {{0, 2, 1}, yaw, {2, 0.5f, 1.5f}}}},
        {"mirrored", {{{1, 0, 1}, tilt, {-1, 1, 1}}, {{1, 3, 1}, tilt, {-1, 1, 1}}}},
        {"reshaped, then moved", {{{1, 0, 0}, yaw, one}, {{1, 0, 0}, yaw, one, true}, {{5, 0, 0}, yaw, one}}},
        {"back to an earlier pose",
         {{{1, 0, 0}, tilt, one}, {{1, 0, 0}, yaw, {3, 3, 3}}, {{1, 0, 0}, tilt, one}}},
    };
    // Each of the four shapes goes through all seven sequences in a world of its own, so nothing
    // carries over from one sequence to the next.
    for (const ShapeParams& shape : {box, sphere, capsule, character}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", shape " + std::to_string(static_cast<int>(shape.type)));
            PhysicsWorld world;
            ColliderDesc desc;
            desc.shape = shape;
            const ColliderHandle moved = world.CreateCollider(desc);
            // Mirrors what the moved collider has been told so far; its final state is what the
            // fresh collider is built from.
            ColliderDesc last = desc;
            for (const Step& step : c.steps) {
                if (step.reshape) {
                    // All three dimensions grow together, so whichever of them the current shape
                    // uses, the reshape has an effect on it.
                    last.shape.radius *= 1.5f;
                    last.shape.height *= 1.5f;
                    last.shape.size *= 1.5f;
                    world.SetColliderShape(moved, last.shape);
                }
                last.pose = {step.position, step.rotation, step.scale};
                world.SetColliderPose(moved, last.pose);
            }
            const ColliderHandle fresh = world.CreateCollider(last);
            // Compared with exact equality rather than a tolerance, so any rounding gathered along
            // the way would fail the test.
            EXPECT_EQ(world.ColliderBounds(moved), world.ColliderBounds(fresh));
        }
    }

    // A mover walked by the world itself, too.
    PhysicsWorld world;
    ColliderDesc desc;
    desc.shape = character;
    desc.pose.rotation = yaw;
    const ColliderHandle walker = world.CreateCollider(desc);
    for (int i = 0; i < 5; ++i) world.MoveCharacter(walker, {0.37f, 0.01f, -0.21f});
    // The pose is read back from the world instead of being summed up here, so the test doesn't
    // depend on how the mover resolves its steps. The comparison collider is created only after
    // the walk and can't stand in its way.
    desc.pose = world.GetColliderPose(walker);
    EXPECT_EQ(world.ColliderBounds(walker), world.ColliderBounds(world.CreateCollider(desc)));
}

// The near faces lie half a unit before the centres, at 1.5, 4.5 and 7.5. With the mask for layer
// 12 the ray must pass the box at 1.5 and stop at the wall.
TEST(WorldRaycast, StopsAtFirstColliderOfTheMaskAndPassesOthers) {
    PhysicsWorld world;
    const ColliderHandle other = world.CreateCollider(BoxDesc({0, 0, 2}, {1, 1, 1}, 8));
    const ColliderHandle wall = world.CreateCollider(BoxDesc({0, 0, 5}, {4, 4, 1}, 12));
    const ColliderHandle behind = world.CreateCollider(BoxDesc({0, 0, 8}, {1, 1, 1}, 12));
    (void)behind;

    WorldHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {Mask({12})}, hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));

    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {}, hit));
    EXPECT_EQ(hit.collider, other);
    // The wall's face is at 4.5, so a ray of 4.4 ends just short of it.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4.4f, {Mask({12})}, hit));

    std::vector<WorldHit> all;
    world.RaycastAll({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), {}, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FLOAT_EQ(all[0].distance, 1.5f);
    EXPECT_FLOAT_EQ(all[1].distance, 4.5f);
    EXPECT_FLOAT_EQ(all[2].distance, 7.5f);
}

// A ray without an end reaches as far as the colliders do, including ones that moved far
// with no body near them: right after the move, as a ray with an end would, and after a step.
TEST(WorldRaycast, EndlessRaysReachCollidersThatMovedFarAway) {
    PhysicsWorld world;
    // Stands off to the side of the ray and never moves, so the colliders' extent along z comes
    // from the far sphere alone.
    const ColliderHandle near = world.CreateCollider(BoxDesc({3, 0, 0}, {1, 1, 1}));
    const ColliderHandle far = world.CreateCollider(SphereDesc({0, 0, 5}, 1.0f));
    (void)near;
    world.Step(1.0f / 50.0f);
    for (const float z : {2.0e4f, 6.0e4f}) {
        world.SetColliderPose(far, {{0, 0, z}, Math::Identity(), Math::ONE});
        // The unstepped cast has to come first: it checks the state right after the move, before a
        // step can bring anything up to date.
        for (const bool stepped : {false, true}) {
            if (stepped) world.Step(1.0f / 50.0f);
            WorldHit hit;
            ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), {}, hit))
                << z << (stepped ? " after a step" : " before a step");
            EXPECT_EQ(hit.collider, far);
        }
    }
}

// The ray starts inside the first sphere, which is skipped, so the trigger's face at 2.5 is the
// first hit. With triggers ignored the ray goes on to the solid box at 5.5.
TEST(WorldRaycast, IgnoresCollidersContainingTheOriginAndTriggersByRule) {
    PhysicsWorld world;
    const ColliderHandle around = world.CreateCollider(SphereDesc({0, 0, 0}, 1.0f));
    const ColliderHandle trigger = world.CreateCollider(BoxDesc({0, 0, 3}, {1, 1, 1}, 0, true));
    const ColliderHandle solid = world.CreateCollider(BoxDesc({0, 0, 6}, {1, 1, 1}));
    (void)around;
    WorldHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {}, hit));
    EXPECT_EQ(hit.collider, trigger);
    ASSERT_TRUE(
        world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, {0xFFFFFFFFu, QueryTriggerInteraction::Ignore}, hit));
    EXPECT_EQ(hit.collider, solid);
}

TEST(WorldSphereCast, ListsStartOverlapsFirstThenHitsByDistance) {
    PhysicsWorld world;
    const ColliderHandle far = world.CreateCollider(SphereDesc({0, 0, 10}, 1.0f));
    // Spans x from 0.3 to 1.3, so it is 0.3 from the start and already inside the sweep's radius
    // of 0.5.
    const ColliderHandle atStart = world.CreateCollider(BoxDesc({0.8f, 0, 0}, {1, 1, 1}));
    const ColliderHandle near = world.CreateCollider(SphereDesc({0, 0, 5}, 1.0f));
    // The sweep reaches a sphere of radius 1 only within 0.5 + 1 = 1.5 of its axis: 3 is too far,
    // while the next one at 1.4 is just clipped.
    const ColliderHandle aside = world.CreateCollider(SphereDesc({3, 0, 5}, 1.0f));
    const ColliderHandle grazed = world.CreateCollider(SphereDesc({1.4f, 0, 7}, 1.0f));
    (void)aside;

    std::vector<WorldHit> hits;
    // The direction has length 2 on purpose; the distances below are still in world units, so it
    // must be normalised first.
    world.SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 2}, 20.0f, {}, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, atStart);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector3(0, 0, 0));
    // A start overlap has no contact to take a normal from; it reports the reversed unit
    // direction.
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
    EXPECT_EQ(hits[1].collider, near);
    // The centres are 1.5 apart at contact, so the sweep travels 5 - 1.5 = 3.5, and the surfaces
    // meet at z = 4.
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-5f);
    EXPECT_NEAR(glm::length(hits[1].point - Vector3(0, 0, 4)), 0.0f, 1e-5f);
    EXPECT_EQ(hits[2].collider, grazed);
    // At contact the centres are 1.5 apart with 1.4 of that sideways, leaving sqrt(0.29), about
    // 0.54, along z: the hit is at about 6.46, between near and far.
    EXPECT_NEAR(hits[2].distance, 7.0f - std::sqrt(1.5f * 1.5f - 1.4f * 1.4f), 1e-4f);
    EXPECT_EQ(hits[3].collider, far);
    EXPECT_NEAR(hits[3].distance, 8.5f, 1e-5f);

    // The single-hit form skips what it starts in.
    WorldHit first;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, {}, first));
    EXPECT_EQ(first.collider, near);
}

// Every front face is at z = 4.5 and covers the axis, so all eight hits have the distance 4.5 -
// 0.1 = 4.4 and only the tie rule can order them.
TEST(WorldQueries, EqualDistancesComeInCreationOrder) {
    PhysicsWorld world;
    std::vector<ColliderHandle> created;
    for (int i = 0; i < 8; ++i) {
        // Same distance along the ray; created in a scrambled spatial order.
        const float y = static_cast<float>((i * 5) % 8) * 0.01f;
        created.push_back(world.CreateCollider(BoxDesc({0, y, 5}, {1, 1, 1})));
    }
    std::vector<WorldHit> hits;
    world.SphereCastAll({0, 0, 0}, 0.1f, {0, 0, 1}, 20.0f, {}, hits);
    ASSERT_EQ(hits.size(), created.size());
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].collider, created[i]);
}

// The same calls with valid arguments would find the sphere: it touches the origin, and its
// surface is 5 away from the rays' start. Each miss is therefore due to the one bad argument.
TEST(WorldQueries, BadArgumentsFindNothing) {
    PhysicsWorld world;
    world.CreateCollider(SphereDesc({0, 0, 1}, 1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ColliderHandle> found;
    std::vector<WorldHit> hits;
    WorldHit hit;
    world.OverlapSphere({nan, 0, 0}, 1.0f, {}, found);
    EXPECT_TRUE(found.empty());
    world.OverlapSphere({0, 0, 0}, -1.0f, {}, found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 0}, 10.0f, {}, hit));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, nan}, 10.0f, {}, hit));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 1}, nan, {}, hit));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 1}, -1.0f, {}, hit));
    world.SphereCastAll({0, 0, -5}, nan, {0, 0, 1}, 10.0f, {}, hits);
    EXPECT_TRUE(hits.empty());
    // Unnormalised directions are fine.
    ASSERT_TRUE(world.Raycast({0, 0, -5}, {0, 0, 7}, 10.0f, {}, hit));
    // The distance is 5, not 5 / 7, so it is measured along the normalised direction.
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
}

}  // namespace
}  // namespace Platform::Testing
