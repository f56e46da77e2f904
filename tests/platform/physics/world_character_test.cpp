// Character movers in the physics world: collide-and-slide, flags, steps, slopes, other movers.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_world.hpp"
#include "tests/platform/physics/world_fixture.hpp"

namespace Platform::Testing {
namespace {

constexpr float SKIN = 0.08f;

class WorldCharacter : public ::testing::Test {
protected:
    ColliderHandle AddCharacter(const Vector3& feet) {
        const ColliderHandle c = _world.CreateCollider(CharacterDesc(feet));
        _world.SetCharacterParams(c, {SKIN, 45.0f, 0.3f});
        return c;
    }
    Vector3 Position(ColliderHandle c) const { return _world.GetColliderPose(c).position; }

    PhysicsWorld _world;
};

TEST_F(WorldCharacter, MovesFreelyWithoutObstacles) {
    const ColliderHandle c = AddCharacter({0, 5, 0});
    const CharacterMoveResult result = _world.MoveCharacter(c, {1, 0.5f, -2});
    EXPECT_EQ(result.flags, CollisionFlags::None);
    EXPECT_NEAR(glm::length(result.position - Vector3(1, 5.5f, -2)), 0.0f, 1e-5f);
    EXPECT_EQ(Position(c), result.position);
}

TEST_F(WorldCharacter, RestsOnTheGroundWithBelow) {
    _world.CreateCollider(GroundDesc());
    const ColliderHandle c = AddCharacter({0, 1, 0});
    // Falling 2 units onto ground 1 unit below: lands, keeping its skin above the floor.
    const CharacterMoveResult landed = _world.MoveCharacter(c, {0, -2, 0});
    EXPECT_EQ(landed.flags, CollisionFlags::Below);
    EXPECT_NEAR(landed.position.y, SKIN, 1e-3f);
    // Standing still under gravity: stays put and stays grounded.
    for (int i = 0; i < 10; ++i) {
        const CharacterMoveResult step = _world.MoveCharacter(c, {0, -0.1f, 0});
        EXPECT_EQ(step.flags, CollisionFlags::Below);
        EXPECT_NEAR(step.position.y, SKIN, 1e-3f);
    }
    // Walking on the ground (with gravity) keeps it on the ground and moving.
    const CharacterMoveResult walked = _world.MoveCharacter(c, {0.5f, -0.1f, 0});
    EXPECT_EQ(walked.flags, CollisionFlags::Below);
    EXPECT_NEAR(walked.position.x, 0.5f, 1e-4f);
    EXPECT_NEAR(walked.position.y, SKIN, 1e-3f);
}

TEST_F(WorldCharacter, WalksFlatAlongTheFloorItTouches) {
    // Feet exactly on the floor, as game code that pins height to 0 leaves them.
    _world.CreateCollider(GroundDesc());
    const ColliderHandle c = AddCharacter({0, 0, 0});
    _world.SetCharacterParams(c, {SKIN, 45.0f, 0.0f});
    const CharacterMoveResult result = _world.MoveCharacter(c, {2, 0, 1});
    EXPECT_EQ(result.flags, CollisionFlags::None);
    EXPECT_NEAR(glm::length(result.position - Vector3(2, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(WorldCharacter, StoppedByABox) {
    _world.CreateCollider(GroundDesc());
    _world.CreateCollider(BoxDesc({3, 1, 0}, {1, 2, 1}));  // near face at x = 2.5
    const ColliderHandle c = AddCharacter({0, 0, 0});
    const CharacterMoveResult result = _world.MoveCharacter(c, {5, 0, 0});
    EXPECT_TRUE(HasAny(result.flags, CollisionFlags::Sides));
    // Capsule radius 0.5 plus the skin short of the face.
    EXPECT_NEAR(result.position.x, 2.5f - 0.5f - SKIN, 1e-3f);
    EXPECT_NEAR(result.position.z, 0.0f, 1e-4f);
    // Pushing again moves it no further.
    const CharacterMoveResult again = _world.MoveCharacter(c, {1, 0, 0});
    EXPECT_TRUE(HasAny(again.flags, CollisionFlags::Sides));
    EXPECT_NEAR(again.position.x, result.position.x, 1e-3f);
}

TEST_F(WorldCharacter, SlidesAlongAWall) {
    _world.CreateCollider(GroundDesc());
    _world.CreateCollider(BoxDesc({2, 1, 0}, {1, 2, 20}));  // wall face at x = 1.5, along z
    const ColliderHandle c = AddCharacter({0, 0, 0});
    // Diagonally into the wall: stops at the wall in x, keeps the whole z part.
    const CharacterMoveResult result = _world.MoveCharacter(c, {2, 0, 2});
    EXPECT_TRUE(HasAny(result.flags, CollisionFlags::Sides));
    EXPECT_NEAR(result.position.x, 1.5f - 0.5f - SKIN, 1e-3f);
    EXPECT_GT(result.position.z, 1.9f);
    EXPECT_LE(result.position.z, 2.0f + 1e-4f);
    // Walking along the wall it touches is not slowed.
    const CharacterMoveResult along = _world.MoveCharacter(c, {0, 0, 3});
    EXPECT_NEAR(along.position.z - result.position.z, 3.0f, 1e-4f);
}

TEST_F(WorldCharacter, PushesAgainstAnotherMoverWithoutPassingThrough) {
    _world.CreateCollider(GroundDesc());
    const ColliderHandle mover = AddCharacter({0, 0, 0});
    const ColliderHandle other = AddCharacter({2, 0, 0});
    for (int i = 0; i < 30; ++i) _world.MoveCharacter(mover, {0.2f, 0, 0});
    const Vector3 a = Position(mover);
    const Vector3 b = Position(other);
    EXPECT_EQ(b, Vector3(2, 0, 0));  // movers do not shove each other
    EXPECT_NEAR(b.x - a.x, 1.0f + SKIN, 1e-3f);
    // And the other way round: the blocked one still blocks.
    for (int i = 0; i < 30; ++i) _world.MoveCharacter(other, {-0.2f, 0, 0});
    EXPECT_NEAR(Position(other).x - Position(mover).x, 1.0f + SKIN, 1e-3f);
}

TEST_F(WorldCharacter, ClimbsLowStepsButNotHighOnes) {
    _world.CreateCollider(GroundDesc());
    _world.CreateCollider(BoxDesc({3, 0.1f, 0}, {2, 0.2f, 4}));   // 0.2 high step
    _world.CreateCollider(BoxDesc({3, 0.5f, 10}, {2, 1.0f, 4}));  // 1.0 high block
    const ColliderHandle low = AddCharacter({0, SKIN, 0});
    const ColliderHandle high = AddCharacter({0, SKIN, 10});
    for (int i = 0; i < 30; ++i) {
        _world.MoveCharacter(low, {0.1f, -0.05f, 0});
        _world.MoveCharacter(high, {0.1f, -0.05f, 0});
    }
    EXPECT_NEAR(Position(low).x, 3.0f, 1e-3f);
    EXPECT_NEAR(Position(low).y, 0.2f + SKIN, 2e-3f);
    EXPECT_LT(Position(high).x, 2.0f - 0.5f);
    EXPECT_NEAR(Position(high).y, SKIN, 2e-3f);
}

TEST_F(WorldCharacter, WalksUpGentleSlopesAndIsHeldBySteepOnes) {
    _world.CreateCollider(GroundDesc());
    ColliderDesc gentle = BoxDesc({6, 0, 0}, {8, 1, 2});
    gentle.pose.rotation = Math::AngleAxis(20.0f, Math::FORWARD);  // rises toward +x
    ColliderDesc steep = BoxDesc({6, 0, 10}, {8, 1, 2});
    steep.pose.rotation = Math::AngleAxis(60.0f, Math::FORWARD);
    _world.CreateCollider(gentle);
    _world.CreateCollider(steep);
    // Both slopes meet the floor a little past x = 4.5.
    const ColliderHandle a = AddCharacter({3, SKIN, 0});
    const ColliderHandle b = AddCharacter({3, SKIN, 10});
    CharacterMoveResult onGentle;
    CharacterMoveResult atSteep;
    for (int i = 0; i < 40; ++i) {
        onGentle = _world.MoveCharacter(a, {0.1f, -0.1f, 0});
        atSteep = _world.MoveCharacter(b, {0.1f, -0.1f, 0});
    }
    // Up the 20 degree slope at its gradient.
    EXPECT_NEAR(Position(a).x, 7.0f, 1e-3f);
    EXPECT_GT(Position(a).y, 0.9f);
    EXPECT_EQ(onGentle.flags, CollisionFlags::Below);
    // Held at the foot of the 60 degree one, which acts as a wall.
    EXPECT_LT(Position(b).x, 5.5f);
    EXPECT_LT(Position(b).y, 0.4f);
    EXPECT_TRUE(HasAny(atSteep.flags, CollisionFlags::Sides));
}

TEST_F(WorldCharacter, HitsTheCeilingWithAbove) {
    _world.CreateCollider(BoxDesc({0, 3.5f, 0}, {4, 1, 4}));  // underside at y = 3
    const ColliderHandle c = AddCharacter({0, 0, 0});
    const CharacterMoveResult result = _world.MoveCharacter(c, {0, 2, 0});
    EXPECT_EQ(result.flags, CollisionFlags::Above);
    EXPECT_NEAR(result.position.y, 1.0f - SKIN, 1e-3f);
}

// Upright neighbours are passed over in steps up and down only while they share the mover's
// height range: one standing on top of it (or below it) still stops it.
TEST_F(WorldCharacter, RisesBesideAnotherMoverButNotThroughOneAbove) {
    const ColliderHandle c = AddCharacter({0, 0, 0});
    AddCharacter({0.95f, 0.5f, 0});  // beside, overlapping heights, 0.05 apart
    const CharacterMoveResult beside = _world.MoveCharacter(c, {0, 1, 0});
    EXPECT_EQ(beside.flags, CollisionFlags::None);
    EXPECT_NEAR(beside.position.y, 1.0f, 1e-5f);

    const ColliderHandle low = AddCharacter({10, 0, 0});
    AddCharacter({10.2f, 3, 0});  // above, its feet 1 unit over the mover's head
    const CharacterMoveResult above = _world.MoveCharacter(low, {0, 2, 0});
    EXPECT_EQ(above.flags, CollisionFlags::Above);
    EXPECT_LT(above.position.y, 1.0f);
    const CharacterMoveResult back = _world.MoveCharacter(low, {0, -0.5f, 0});
    EXPECT_NEAR(back.position.y, above.position.y - 0.5f, 1e-5f);
}

// Straight up or down, a box is passed over while the mover's core shares its height range,
// and a level walk is not held by a box straight above or below its axis; anything else still
// stops it, down to a box only its rim reaches.
TEST_F(WorldCharacter, StepsUpAndDownBesideBoxesButNotUnderOrOntoTheirEdges) {
    struct Case {
        const char* name;
        Vector3 feet;
        Vector3 motion;
        CollisionFlags flags;
        float y;  // where the feet end up
    };
    _world.CreateCollider(GroundDesc());
    _world.CreateCollider(BoxDesc({0.55f, 1, 0}, {0.1f, 2, 4}));      // a wall 0.05 beside x = 0
    _world.CreateCollider(BoxDesc({10.8f, 3.5f, 0}, {1, 1, 4}));      // a ceiling at y = 3, x >= 10.3
    _world.CreateCollider(BoxDesc({20.8f, 0.5f, 0}, {1, 1, 4}));      // a block 1 high, x >= 20.3
    _world.CreateCollider(BoxDesc({30, 2.2f + 0.5f, 0}, {4, 1, 4}));  // a low ceiling at y = 2.2 over x = 30
    // The rim meets an edge 0.3 off the axis this far beyond the core's end.
    const float rim = std::sqrt((0.5f + SKIN) * (0.5f + SKIN) - 0.3f * 0.3f);
    const Case cases[] = {
        {"rises beside a wall", {0, 0.5f, 0}, {0, 1, 0}, CollisionFlags::None, 1.5f},
        {"falls beside a wall", {0, 1.0f, 0}, {0, -2, 0}, CollisionFlags::Below, SKIN},
        {"rises into a ceiling its rim reaches",
         {10, 0, 0},
         {0, 2, 0},
         CollisionFlags::Above,
         3.0f - 1.5f - rim},
        {"falls onto a block its rim reaches",
         {20, 2, 0},
         {0, -2, 0},
         CollisionFlags::Below,
         1.0f - 0.5f + rim},
        {"walks under a low ceiling", {28, SKIN, 0}, {3, 0, 0}, CollisionFlags::None, SKIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColliderHandle mover = AddCharacter(c.feet);
        _world.SetCharacterParams(mover, {SKIN, 45.0f, 0.0f});
        const CharacterMoveResult result = _world.MoveCharacter(mover, c.motion);
        EXPECT_EQ(result.flags, c.flags);
        EXPECT_NEAR(result.position.y, c.y, 1e-3f);
        EXPECT_NEAR(result.position.x, c.feet.x + c.motion.x, 1e-4f);
        _world.DestroyCollider(mover);
    }
}

TEST_F(WorldCharacter, TriggersAndOtherLayersDoNotBlock) {
    _world.CreateCollider(BoxDesc({2, 1, 0}, {1, 2, 4}, 0, true));
    _world.CreateCollider(BoxDesc({4, 1, 0}, {1, 2, 4}, 9));
    _world.IgnoreLayerCollision(0, 9);
    const ColliderHandle c = AddCharacter({0, 0, 0});
    const CharacterMoveResult result = _world.MoveCharacter(c, {6, 0, 0});
    EXPECT_EQ(result.flags, CollisionFlags::None);
    EXPECT_NEAR(result.position.x, 6.0f, 1e-5f);
}

TEST_F(WorldCharacter, SameGroupNeverBlocks) {
    ColliderDesc own = CapsuleDesc({0, 1, 0}, 0.5f, 2.0f);
    own.group = 42;
    _world.CreateCollider(own);
    ColliderDesc mover = CharacterDesc({0, 0, 0});
    mover.group = 42;
    const ColliderHandle c = _world.CreateCollider(mover);
    const CharacterMoveResult result = _world.MoveCharacter(c, {1, 0, 0});
    EXPECT_NEAR(result.position.x, 1.0f, 1e-5f);
}

TEST_F(WorldCharacter, IsPushedOutOfWhatItStartsIn) {
    _world.CreateCollider(GroundDesc());
    const ColliderHandle other = AddCharacter({0, 0, 0});
    const ColliderHandle c = AddCharacter({0.4f, 0, 0});  // overlapping the first by 0.6
    _world.MoveCharacter(c, {0, 0, 0});
    EXPECT_GE(Position(c).x - Position(other).x, 1.0f - 1e-3f);
    // Sunk half a unit into the ground: comes back up on top of it.
    const ColliderHandle sunk = AddCharacter({10, -0.5f, 0});
    _world.MoveCharacter(sunk, {0, -0.1f, 0});
    EXPECT_NEAR(Position(sunk).y, 0.0f, 2e-3f);
}

TEST_F(WorldCharacter, DisabledOrBadMovesDoNothing) {
    const ColliderHandle c = AddCharacter({0, 0, 0});
    _world.SetColliderEnabled(c, false);
    EXPECT_EQ(_world.MoveCharacter(c, {1, 0, 0}).position, Vector3(0, 0, 0));
    _world.SetColliderEnabled(c, true);
    const float nan = std::nanf("");
    EXPECT_EQ(_world.MoveCharacter(c, {nan, 0, 0}).position, Vector3(0, 0, 0));
    EXPECT_EQ(_world.MoveCharacter(ColliderHandle{}, {1, 0, 0}).flags, CollisionFlags::None);
}

}  // namespace
}  // namespace Platform::Testing
