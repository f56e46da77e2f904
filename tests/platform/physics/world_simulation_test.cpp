// Rigid bodies and trigger pairs of the physics world, stepped directly at 0.02 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/physics_world.hpp"
#include "tests/platform/physics/world_fixture.hpp"

namespace Platform::Testing {
namespace {

constexpr float STEP = 0.02f;

Pose At(const Vector3& position) {
    Pose pose;
    pose.position = position;
    return pose;
}

void StepSeconds(PhysicsWorld& world, float seconds) {
    const int steps = static_cast<int>(seconds / STEP + 0.5f);
    for (int i = 0; i < steps; ++i) world.Step(STEP);
}

TEST(WorldBodies, FallUnderGravityForOneSecond) {
    PhysicsWorld world;
    const BodyHandle body = world.CreateBody(At({0, 0, 0}), {});
    StepSeconds(world, 1.0f);
    // Fifty steps of v += g dt, x += v dt: v = -9.81, x = -9.81 * 0.02^2 * (1 + ... + 50).
    EXPECT_NEAR(world.GetBodyVelocity(body).y, -9.81f, 1e-4f);
    EXPECT_NEAR(world.GetBodyPose(body).position.y, -9.81f * 0.0004f * 1275.0f, 1e-3f);
    EXPECT_EQ(world.MovedBodies().size(), 1u);
}

TEST(WorldBodies, ContinuousForceOverOneSecond) {
    PhysicsWorld world;
    BodyProperties properties;
    properties.mass = 2.0f;
    properties.useGravity = false;
    const BodyHandle body = world.CreateBody(At({0, 0, 0}), properties);
    for (int i = 0; i < 50; ++i) {
        world.AddBodyForce(body, {10, 0, 0}, ForceMode::Force);  // spent by each step
        world.Step(STEP);
    }
    // v = F / m * t = 5; x = 5 / 50 * 0.02 * (1 + ... + 50) = 2.55.
    EXPECT_NEAR(world.GetBodyVelocity(body).x, 5.0f, 1e-4f);
    EXPECT_NEAR(world.GetBodyPose(body).position.x, 2.55f, 1e-3f);
    // Without a new force, the velocity stays.
    world.Step(STEP);
    EXPECT_NEAR(world.GetBodyVelocity(body).x, 5.0f, 1e-4f);
}

TEST(WorldBodies, ForceModesChangeVelocityAsDocumented) {
    PhysicsWorld world;
    BodyProperties properties;
    properties.mass = 4.0f;
    properties.useGravity = false;
    struct Case {
        ForceMode mode;
        float beforeStep;  // velocity right after AddForce(8)
        float afterStep;   // after one step
    };
    const Case cases[] = {
        {ForceMode::Force, 0.0f, 8.0f * STEP / 4.0f},
        {ForceMode::Acceleration, 0.0f, 8.0f * STEP},
        {ForceMode::Impulse, 2.0f, 2.0f},
        {ForceMode::VelocityChange, 8.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const BodyHandle body = world.CreateBody(At({0, 0, 0}), properties);
        world.AddBodyForce(body, {8, 0, 0}, c.mode);
        EXPECT_NEAR(world.GetBodyVelocity(body).x, c.beforeStep, 1e-5f);
        world.Step(STEP);
        EXPECT_NEAR(world.GetBodyVelocity(body).x, c.afterStep, 1e-5f);
        world.DestroyBody(body);
    }
}

TEST(WorldBodies, DragKinematicAndConstraints) {
    PhysicsWorld world;
    BodyProperties dragging;
    dragging.useGravity = false;
    dragging.drag = 5.0f;
    const BodyHandle slowed = world.CreateBody(At({0, 0, 0}), dragging);
    world.SetBodyVelocity(slowed, {10, 0, 0});
    world.Step(STEP);
    EXPECT_NEAR(world.GetBodyVelocity(slowed).x, 10.0f * (1.0f - 5.0f * STEP), 1e-4f);

    BodyProperties kinematic;
    kinematic.isKinematic = true;
    const BodyHandle still = world.CreateBody(At({0, 5, 0}), kinematic);
    world.AddBodyForce(still, {0, 100, 0}, ForceMode::Impulse);
    StepSeconds(world, 0.5f);
    EXPECT_EQ(world.GetBodyPose(still).position, Vector3(0, 5, 0));

    BodyProperties frozen;
    frozen.constraints = RigidbodyConstraints::FreezePositionY;
    const BodyHandle level = world.CreateBody(At({0, 5, 0}), frozen);
    world.SetBodyVelocity(level, {1, 3, 0});
    StepSeconds(world, 0.5f);
    EXPECT_NEAR(world.GetBodyPose(level).position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(world.GetBodyPose(level).position.x, 0.5f, 1e-4f);
}

TEST(WorldBodies, SolidBodyLandsOnStaticGroundAndCarriesItsColliders) {
    PhysicsWorld world;
    world.CreateCollider(GroundDesc());
    const BodyHandle body = world.CreateBody(At({0, 2, 0}), {});
    const ColliderHandle box = world.CreateCollider(BoxDesc({0, 2, 0}, {1, 1, 1}));
    world.AttachCollider(box, body);
    EXPECT_EQ(world.AttachedBody(box), body);
    StepSeconds(world, 2.0f);
    // Resting on the floor (box half height 0.5 above y = 0), within solver slop.
    EXPECT_NEAR(world.GetBodyPose(body).position.y, 0.5f, 0.05f);
    EXPECT_NEAR(world.ColliderBounds(box).center.y, world.GetBodyPose(body).position.y, 1e-4f);
    // Destroying the body leaves the collider in place as a static one.
    world.DestroyBody(body);
    EXPECT_FALSE(world.AttachedBody(box) == body);
    EXPECT_TRUE(world.IsValid(box));
}

// A disabled body keeps its handle but leaves the simulation, its collider left behind as a
// static one; enabled again it falls from where it is put, at rest like a new body, and lands
// the same way a new body does.
TEST(WorldBodies, DisabledBodyStopsAndComesBackAsANewOne) {
    PhysicsWorld world;
    world.CreateCollider(GroundDesc());
    const BodyHandle body = world.CreateBody(At({0, 4, 0}), {});
    const ColliderHandle box = world.CreateCollider(BoxDesc({0, 4, 0}, {1, 1, 1}));
    world.AttachCollider(box, body);
    world.AddBodyForce(body, {30, 0, 0}, ForceMode::VelocityChange);
    StepSeconds(world, 0.2f);

    world.DisableBody(body);
    EXPECT_TRUE(world.IsValid(body));
    EXPECT_FALSE(world.AttachedBody(box) == body);
    const Pose parked = world.GetBodyPose(body);
    const Vector3 left = world.ColliderBounds(box).center;
    StepSeconds(world, 0.5f);
    EXPECT_EQ(world.GetBodyPose(body).position, parked.position);
    EXPECT_EQ(world.ColliderBounds(box).center, left);
    EXPECT_TRUE(world.MovedBodies().empty());

    world.EnableBody(body, At({5, 2, 0}), {});
    EXPECT_EQ(world.GetBodyVelocity(body), Vector3(0, 0, 0));
    world.SetColliderPose(box, At({5, 2, 0}));
    world.AttachCollider(box, body);
    const BodyHandle fresh = world.CreateBody(At({-5, 2, 0}), {});
    const ColliderHandle freshBox = world.CreateCollider(BoxDesc({-5, 2, 0}, {1, 1, 1}));
    world.AttachCollider(freshBox, fresh);
    for (int i = 0; i < 100; ++i) {
        world.Step(STEP);
        ASSERT_EQ(world.GetBodyPose(body).position.y, world.GetBodyPose(fresh).position.y) << "step " << i;
        ASSERT_EQ(world.GetBodyPose(body).position.x - 5.0f, world.GetBodyPose(fresh).position.x + 5.0f);
    }
    EXPECT_NEAR(world.GetBodyPose(body).position.y, 0.5f, 0.05f);
}

// Capsule bodies against boxes: upright, lying along each axis, on a tilted face, and started
// sunk into the box. Each pair order is built, since Bullet may hand the box over first.
TEST(WorldBodies, CapsuleBodiesRestOnBoxesAndSlideOffTiltedOnes) {
    struct Case {
        const char* name;
        int direction;  // the capsule's axis
        bool groundFirst;
        float startY;  // the capsule's centre
        float restY;   // where it settles: half its height upright, its radius lying down
    };
    const Case cases[] = {
        {"upright", 1, true, 3.0f, 1.0f},
        {"upright, body first", 1, false, 3.0f, 1.0f},
        {"lying along x", 0, true, 2.0f, 0.5f},
        {"lying along z", 2, false, 2.0f, 0.5f},
        {"started with its axis in the ground", 1, true, -0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        if (c.groundFirst) world.CreateCollider(GroundDesc());
        const BodyHandle body = world.CreateBody(At({0, c.startY, 0}), {});
        ColliderDesc capsule = CapsuleDesc({0, c.startY, 0}, 0.5f, 2.0f);
        capsule.shape.direction = c.direction;
        world.AttachCollider(world.CreateCollider(capsule), body);
        if (!c.groundFirst) world.CreateCollider(GroundDesc());
        StepSeconds(world, 2.0f);
        EXPECT_NEAR(world.GetBodyPose(body).position.y, c.restY, 0.05f);
        EXPECT_LT(glm::length(world.GetBodyVelocity(body)), 0.05f);
    }

    // A box tilted 30 degrees about z, its top face through the origin: a capsule dropped on it
    // lands on the face and slides down toward -x, never through it.
    PhysicsWorld world;
    const float tilt = glm::radians(30.0f);
    ColliderDesc ramp = BoxDesc({0.5f * std::sin(tilt), -0.5f * std::cos(tilt), 0}, {40, 1, 40});
    ramp.pose.rotation = glm::angleAxis(tilt, Vector3(0, 0, 1));
    world.CreateCollider(ramp);
    const BodyHandle body = world.CreateBody(At({0, 2, 0}), {});
    world.AttachCollider(world.CreateCollider(CapsuleDesc({0, 2, 0}, 0.5f, 2.0f)), body);
    float lowestAboveFace = 10.0f;
    for (int i = 0; i < 75; ++i) {
        world.Step(STEP);
        const Vector3 p = world.GetBodyPose(body).position;
        // Height of the centre above the face plane (normal (-sin, cos, 0)).
        lowestAboveFace = std::min(lowestAboveFace, -p.x * std::sin(tilt) + p.y * std::cos(tilt));
    }
    EXPECT_LT(world.GetBodyPose(body).position.x, -0.5f);
    EXPECT_GT(lowestAboveFace, 0.45f);  // the radius, within solver slop
}

// Bullet is told where a collider is only once a body comes near it: every move, turn and
// switch in between must reach it by then, and a collider a body already touches must be
// followed at every step.
TEST(WorldBodies, BodiesMeetCollidersWhereTheyAreNow) {
    struct Case {
        const char* name;
        // Moves the platform (a 4 x 1 x 4 box made at x = 30) to the origin, stepping between.
        void (*bring)(PhysicsWorld& world, ColliderHandle platform);
    };
    const Case cases[] = {
        {"moved in steps while no body was near",
         [](PhysicsWorld& world, ColliderHandle platform) {
             for (float x = 30.0f; x >= 0.0f; x -= 7.5f) {
                 world.SetColliderPose(platform, At({x, 0, 0}));
                 world.Step(STEP);
             }
         }},
        {"moved twice between two steps",
         [](PhysicsWorld& world, ColliderHandle platform) {
             world.SetColliderPose(platform, At({10, 0, 0}));
             world.Step(STEP);
             world.SetColliderPose(platform, At({5, 0, 0}));
             world.SetColliderPose(platform, At({0, 0, 0}));
         }},
        {"moved while switched off",
         [](PhysicsWorld& world, ColliderHandle platform) {
             world.SetColliderEnabled(platform, false);
             world.Step(STEP);
             world.SetColliderPose(platform, At({0, 0, 0}));
             world.Step(STEP);
             world.SetColliderEnabled(platform, true);
         }},
        {"moved, then turned a full turn away and back",
         [](PhysicsWorld& world, ColliderHandle platform) {
             world.SetColliderPose(platform, At({0, 0, 0}));
             world.Step(STEP);
             Pose turned = At({0, 0, 0});
             turned.rotation = glm::angleAxis(glm::radians(90.0f), Vector3(0, 0, 1));
             world.SetColliderPose(platform, turned);
             world.Step(STEP);
             world.SetColliderPose(platform, At({0, 0, 0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const ColliderHandle platform = world.CreateCollider(BoxDesc({30, 0, 0}, {4, 1, 4}));
        world.Step(STEP);
        c.bring(world, platform);
        // A ball dropped onto the platform's new place rests on its top face (y = 0.5), one
        // dropped onto its first place falls through.
        BodyProperties ball;
        const BodyHandle here = world.CreateBody(At({0, 2, 0}), ball);
        world.AttachCollider(world.CreateCollider(SphereDesc({0, 2, 0}, 0.5f)), here);
        const BodyHandle there = world.CreateBody(At({30, 2, 0}), ball);
        world.AttachCollider(world.CreateCollider(SphereDesc({30, 2, 0}, 0.5f)), there);
        StepSeconds(world, 1.5f);
        EXPECT_NEAR(world.GetBodyPose(here).position.y, 1.0f, 0.05f);
        EXPECT_LT(world.GetBodyPose(there).position.y, -2.0f);
    }

    // Pulled from under a resting ball, a platform leaves it falling; a tilted one sheds it
    // downhill; a mover walked under it carries it.
    PhysicsWorld world;
    const ColliderHandle platform = world.CreateCollider(BoxDesc({0, 0, 0}, {4, 1, 4}));
    const BodyHandle ball = world.CreateBody(At({0, 2, 0}), {});
    world.AttachCollider(world.CreateCollider(SphereDesc({0, 2, 0}, 0.5f)), ball);
    StepSeconds(world, 1.0f);
    ASSERT_NEAR(world.GetBodyPose(ball).position.y, 1.0f, 0.05f);
    Pose tilted = At({0, 0, 0});
    tilted.rotation = glm::angleAxis(glm::radians(20.0f), Vector3(0, 0, 1));
    world.SetColliderPose(platform, tilted);
    StepSeconds(world, 0.5f);
    EXPECT_LT(world.GetBodyPose(ball).position.x, -0.1f);  // rolling down toward -x
    world.SetColliderPose(platform, At({10, 0, 0}));
    StepSeconds(world, 0.5f);
    EXPECT_LT(world.GetBodyPose(ball).position.y, 0.0f);

    PhysicsWorld walk;
    const ColliderHandle mover = walk.CreateCollider(CharacterDesc({20, 0, 0}));
    for (int i = 0; i < 40; ++i) {
        walk.MoveCharacter(mover, {-0.5f, 0, 0});  // at the origin after 40 of 0.5
        walk.Step(STEP);
    }
    const BodyHandle box = walk.CreateBody(At({0, 4, 0}), {});
    walk.AttachCollider(walk.CreateCollider(BoxDesc({0, 4, 0}, {1, 1, 1})), box);
    StepSeconds(walk, 1.0f);
    // On the mover's head (its top at y = 2), the box's centre half a unit above.
    EXPECT_NEAR(walk.GetBodyPose(box).position.y, 2.5f, 0.05f);
    for (int i = 0; i < 10; ++i) {
        walk.MoveCharacter(mover, {0.5f, 0, 0});
        walk.Step(STEP);
    }
    StepSeconds(walk, 0.5f);
    EXPECT_LT(walk.GetBodyPose(box).position.y, 1.0f);  // left behind, falling
}

class WorldTriggers : public ::testing::Test {
protected:
    std::vector<TriggerPair> Enters() const {
        return {_world.TriggerEnters().begin(), _world.TriggerEnters().end()};
    }
    PhysicsWorld _world;
};

TEST_F(WorldTriggers, EnterOnceWhileOverlappingAndAgainAfterLeaving) {
    const ColliderHandle zone = _world.CreateCollider(BoxDesc({0, 0, 0}, {2, 2, 2}, 0, true));
    const ColliderHandle ball = _world.CreateCollider(SphereDesc({5, 0, 0}, 0.5f));
    _world.Step(STEP);
    EXPECT_TRUE(Enters().empty());

    _world.SetColliderPose(ball, At({1.4f, 0, 0}));  // touching the zone's face at 1
    _world.Step(STEP);
    ASSERT_EQ(Enters().size(), 1u);
    EXPECT_EQ(Enters()[0].first, zone);
    EXPECT_EQ(Enters()[0].second, ball);
    for (int i = 0; i < 5; ++i) {
        _world.SetColliderPose(ball, At({0.2f * static_cast<float>(i), 0, 0}));
        _world.Step(STEP);
        EXPECT_TRUE(Enters().empty());
    }
    _world.SetColliderPose(ball, At({3, 0, 0}));
    _world.Step(STEP);
    EXPECT_TRUE(Enters().empty());
    _world.SetColliderPose(ball, At({0, 0, 0}));
    _world.Step(STEP);
    EXPECT_EQ(Enters().size(), 1u);
}

TEST_F(WorldTriggers, BodyFlyingInAndMoverWalkingIn) {
    const ColliderHandle zone = _world.CreateCollider(BoxDesc({0, 0, 0}, {2, 2, 2}, 0, true));
    BodyProperties flying;
    flying.useGravity = false;
    const BodyHandle body = _world.CreateBody(At({-5, 0, 0}), flying);
    const ColliderHandle shot = _world.CreateCollider(SphereDesc({-5, 0, 0}, 0.25f, 0, true));
    _world.AttachCollider(shot, body);
    _world.SetBodyVelocity(body, {10, 0, 0});
    const ColliderHandle mover = _world.CreateCollider(CharacterDesc({0, -1, 5}));

    int shotEnters = 0;
    int moverEnters = 0;
    for (int i = 0; i < 40; ++i) {
        _world.MoveCharacter(mover, {0, 0, -0.1f});
        _world.Step(STEP);
        for (const TriggerPair& pair : _world.TriggerEnters()) {
            EXPECT_EQ(pair.first, zone);
            if (pair.second == shot) ++shotEnters;
            if (pair.second == mover) ++moverEnters;
        }
    }
    EXPECT_EQ(shotEnters, 1);   // flew through the zone once
    EXPECT_EQ(moverEnters, 1);  // walked in and stayed
}

TEST_F(WorldTriggers, DisabledDestroyedSameGroupAndIgnoredLayersRaiseNothing) {
    const ColliderHandle zone = _world.CreateCollider(BoxDesc({0, 0, 0}, {2, 2, 2}, 0, true));
    const ColliderHandle disabled = _world.CreateCollider(SphereDesc({0, 0, 0}, 0.5f));
    _world.SetColliderEnabled(disabled, false);
    const ColliderHandle destroyed = _world.CreateCollider(SphereDesc({0, 0, 0}, 0.5f));
    _world.DestroyCollider(destroyed);
    _world.CreateCollider(SphereDesc({0, 0, 0}, 0.5f, 10));
    _world.IgnoreLayerCollision(0, 10);
    ColliderDesc ownTrigger = BoxDesc({0, 0, 0}, {2, 2, 2}, 0, true);
    ownTrigger.group = 7;
    const ColliderHandle own = _world.CreateCollider(ownTrigger);
    ColliderDesc ownBall = SphereDesc({0, 0, 0}, 0.5f);
    ownBall.group = 7;
    const ColliderHandle ball = _world.CreateCollider(ownBall);
    _world.Step(STEP);
    // Left: the two triggers (one pair, though both are triggers) and the zone with the
    // other object's ball; that object's own trigger and ball never pair.
    const std::vector<TriggerPair> enters = Enters();
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[0].first, zone);
    EXPECT_EQ(enters[0].second, own);
    EXPECT_EQ(enters[1].first, zone);
    EXPECT_EQ(enters[1].second, ball);

    // Re-enabling starts new contacts with both triggers (the older collider of a pair first).
    _world.SetColliderEnabled(disabled, true);
    _world.Step(STEP);
    ASSERT_EQ(Enters().size(), 2u);
    EXPECT_EQ(Enters()[0].first, zone);
    EXPECT_EQ(Enters()[0].second, disabled);
    EXPECT_EQ(Enters()[1].first, disabled);
    EXPECT_EQ(Enters()[1].second, own);
}

TEST_F(WorldTriggers, PairsComeInCreationOrder) {
    std::vector<ColliderHandle> balls;
    for (int i = 0; i < 4; ++i)
        balls.push_back(_world.CreateCollider(SphereDesc({10, 0, static_cast<float>(i)}, 0.4f)));
    const ColliderHandle zone = _world.CreateCollider(BoxDesc({0, 0, 0}, {2, 2, 8}, 0, true));
    for (int i = 3; i >= 0; --i)
        _world.SetColliderPose(balls[static_cast<std::size_t>(i)], At({0, 0, static_cast<float>(i)}));
    _world.Step(STEP);
    ASSERT_EQ(Enters().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Enters()[i].first, balls[i]);  // each ball is older than the zone
        EXPECT_EQ(Enters()[i].second, zone);
    }
}

}  // namespace
}  // namespace Platform::Testing
