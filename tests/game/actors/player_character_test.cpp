/*
 * Checks how the player moves, turns, leads its camera target and queues taps, and how it behaves
 * when disabled, killed, destroyed or set up without its usual partners. Most tests build a player
 * rig in a fresh world, run one frame to start it, then set the stick or deliver taps and step on.
 * Stick and taps are picked up by the player during a frame, so nothing changes until the next
 * Step. Expected distances follow from 60 frames per second and a base speed of 5 units per
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/input/input.hpp"
#include "tests/game/actors/player_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::GameData;
using Platform::Vector2;
using Platform::Vector3;

// Holds just the world, so each test can create its rig with its own abilities, or add other
// objects before it.
class PlayerCharacterTest : public ::testing::Test {
protected:
    Platform::Testing::TestWorld _world;
};

struct StickCase {
    Vector2 stick;
    float expectedDistance;  // after one second
    Vector3 expectedForward;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StickCase; otherwise failures would print raw bytes.
void PrintTo(const StickCase& c, std::ostream* os) {
    *os << "stick (" << c.stick.x << ", " << c.stick.y << ")";
}

class StickCases : public ::testing::TestWithParam<StickCase> {};

// A deflection of 0.09 moves nothing while 0.2 already gives the full 5 units in a second, so the
// stick's length selects between standing and running and does not scale the speed.
TEST_P(StickCases, DeadZoneThenFullSpeedAtAnyDeflection) {
    const StickCase& c = GetParam();
    Platform::Testing::TestWorld world;
    PlayerRig rig(world);
    rig.Stick(c.stick);
    world.Step(60);
    const Vector3 position = rig.transform().position();
    // Only the distance is measured here; the direction is covered by the forward vector below.
    EXPECT_NEAR(std::hypot(position.x, position.z), c.expectedDistance, 1e-3f);
    const Vector3 forward = rig.transform().forward();
    EXPECT_NEAR(forward.x, c.expectedForward.x, 1e-4f);
    EXPECT_NEAR(forward.z, c.expectedForward.z, 1e-4f);
    // The animator gets the squared stick length even inside the dead zone: 0.05 gives 0.0025
    // although the player stands still.
    EXPECT_NEAR(rig.animator->GetFloat("Moving"), c.stick.x * c.stick.x + c.stick.y * c.stick.y, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, StickCases,
                         ::testing::Values(StickCase{{0.05f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}},  // facing kept
                                           StickCase{{0.0f, -0.09f}, 0.0f, {0.0f, 0.0f, 1.0f}},
                                           StickCase{{0.2f, 0.0f}, 5.0f, {1.0f, 0.0f, 0.0f}},
                                           StickCase{{1.0f, 0.0f}, 5.0f, {1.0f, 0.0f, 0.0f}},
                                           StickCase{{0.0f, -0.5f}, 5.0f, {0.0f, 0.0f, -1.0f}},
                                           StickCase{{0.6f, 0.8f}, 5.0f, {0.6f, 0.0f, 0.8f}}));

TEST_F(PlayerCharacterTest, BerserkMultipliesTheGroundSpeed) {
    PlayerRig rig(_world, GameData::AbilityType::Bite);
    rig.player->maxRage = 10;
    rig.player->berserkThreshold = 5;
    rig.player->ragePerAttack = 5;
    rig.player->berserkSpeedMultiplier = 1.5f;
    _world.Step();
    // This only delivers the tap, unlike a helper that also steps, so the two frames after it
    // include the one that hears it.
    _world.Tap();
    _world.Step(2);  // the bite (a miss) runs for a frame; rage reaches the threshold
    ASSERT_TRUE(rig.player->IsBerserking());

    rig.Stick({0.0f, 1.0f});
    const float before = rig.transform().position().z;
    _world.Step(60);
    // 5 units per second times 1.5 over one second gives 7.5. Berserk has to last through all 60
    // frames for this, which depends on the rage decay settings this test leaves alone.
    EXPECT_NEAR(rig.transform().position().z - before, 7.5f, 1e-3f);
}

TEST_F(PlayerCharacterTest, HeightIsForcedToTheGroundAfterEveryFrame) {
    PlayerRig rig(_world);
    _world.Step();
    // Only the height is reset; x and z must come through the frame unchanged.
    rig.transform().SetPosition({1.0f, 3.0f, -2.0f});
    _world.Step();
    EXPECT_EQ(rig.transform().position(), (Vector3{1.0f, 0.0f, -2.0f}));
}

TEST_F(PlayerCharacterTest, CameraTargetEasesAheadAndKeepsEasingAfterTheStickIsReleased) {
    PlayerRig rig(_world);
    Platform::GameObject& camera = _world.Create("CameraTarget");
    rig.player->camTarget = Platform::Ref<Platform::GameObject>(camera);
    rig.player->camLookaheadDistance = 2.0f;
    rig.player->camLookaheadSharpness = 5.0f;

    // The share of the remaining gap closed per frame, about 0.08 for a sharpness of 5 at 60
    // frames per second.
    const float blend = 1.0f - std::exp(-5.0f / 60.0f);
    Vector3 expected{0.0f, 0.0f, 0.0f};
    Vector3 aim{0.0f, 0.0f, 0.0f};
    rig.Stick({0.0f, 0.5f});
    for (int frame = 0; frame < 30; ++frame) {
        _world.Step();
        const Vector3 p = rig.transform().position();
        // The aim point is the player's ground position plus the stick times the lookahead
        // distance: 0.5 * 2 puts it 1 unit ahead. It uses the position after the frame's movement,
        // so it has to be read after the Step.
        aim = Vector3{p.x, 0.0f, p.z} + Vector3{0.0f, 0.0f, 0.5f} * 2.0f;
        expected = expected + (aim - expected) * blend;
    }
    EXPECT_NEAR(camera.transform().position().z, expected.z, 1e-3f);
    EXPECT_NEAR(rig.player->DesiredCameraTarget().z, aim.z, 1e-4f);

    rig.Stick({0.0f, 0.0f});
    const float stoppedAt = rig.transform().position().z;
    // Three seconds shrink the gap by a factor of exp(-15), so the camera target has practically
    // arrived. The player stopped near 2.5 and the aim point stays near 3.5.
    _world.Step(180);
    EXPECT_NEAR(rig.transform().position().z, stoppedAt, 1e-5f);
    EXPECT_NEAR(rig.player->DesiredCameraTarget().z, aim.z, 1e-4f);  // the aim point stays put
    EXPECT_NEAR(camera.transform().position().z, aim.z, 1e-3f);      // ahead of the stopped player
    EXPECT_GT(camera.transform().position().z, stoppedAt + 0.9f);
}

TEST_F(PlayerCharacterTest, EveryFingerLiftStartsOneActionSequence) {
    PlayerRig rig(_world, GameData::AbilityType::Bite);
    _world.Step();
    Platform::Input::InjectFingerDown(3, {200.0f, 200.0f});  // the joystick finger
    _world.Step();
    // The finger is lifted away from where it went down, so a drag that steered the joystick
    // counts as a tap too.
    Platform::Input::InjectFingerUp(3, {220.0f, 260.0f});
    _world.Step();
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 1);
    _world.Step(3);
    // More frames without input must not repeat the sequence.
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 1);
}

TEST_F(PlayerCharacterTest, ATapDuringAnAbilityWaitsAndInputIsNotReadMeanwhile) {
    PlayerRig rig(_world, GameData::AbilityType::Dash);
    rig.player->dashAbility.maxRange = 3.0f;
    // 3 units at 6 per second take about 30 frames, long enough for the five frames below to fall
    // well inside the dash.
    rig.player->dashAbility.speed = 6.0f;  // half a second of dash
    _world.Step();
    rig.Stick({0.0f, 0.5f});
    _world.Tap();
    _world.Step();
    ASSERT_TRUE(rig.player->IsHandlingAbility());
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 1);

    rig.Stick({1.0f, 0.0f});  // not read while the dash runs
    _world.Tap();
    _world.Step(5);
    EXPECT_TRUE(rig.player->IsActionPending());
    // Still the direction read before the dash, although the stick has since moved.
    EXPECT_EQ(rig.player->InputDirection(), (Vector2{0.0f, 0.5f}));

    ASSERT_TRUE(_world.StepUntil([&] { return !rig.player->IsHandlingAbility(); }));
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 1);
    // The frame that ends the dash does not yet use up the waiting tap.
    EXPECT_TRUE(rig.player->IsActionPending());
    _world.Step();  // the first frame after the dash: the pending tap starts the next sequence
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 2);
    EXPECT_FALSE(rig.player->IsActionPending());
    EXPECT_EQ(rig.player->InputDirection(), (Vector2{1.0f, 0.0f}));
}

TEST_F(PlayerCharacterTest, ADisabledPlayerStandsStillKeepsItsRageAndCanStillBeHit) {
    PlayerRig rig(_world, GameData::AbilityType::Bite);
    rig.player->maxRage = 10;
    // The single bite pays 4, so berserk stays out of this test.
    rig.player->berserkThreshold = 8;
    rig.player->ragePerAttack = 4;
    rig.player->rageLossPerSecond = 1.0f;
    _world.Step();
    _world.Tap();
    _world.Step(2);
    const float rage = rig.player->Rage();
    ASSERT_GT(rage, 3.9f);

    rig.player->SetEnabled(false);
    rig.Stick({1.0f, 0.0f});
    const Vector3 before = rig.transform().position();
    // At 1 per second an enabled player would lose 0.5 rage in this time and move 2.5 units; exact
    // equality shows that neither happened.
    _world.Step(30);
    EXPECT_EQ(rig.transform().position(), before);
    EXPECT_EQ(rig.player->Rage(), rage);
    EXPECT_TRUE(rig.player->TakeDamage(1.0f));
}

TEST_F(PlayerCharacterTest, DeathLosesTheLevelOnce) {
    TestLevel& level = _world.CreateWith<TestLevel>("Level");
    PlayerRig rig(_world);
    _world.Step();
    rig.player->TakeDamage(100.0f);
    // The first hit already kills, so the second must not report another loss.
    rig.player->TakeDamage(100.0f);
    EXPECT_EQ(level.losses, 1);
}

TEST_F(PlayerCharacterTest, TheGlobalFingerUpSubscriptionEndsWithThePlayer) {
    // The signal is global and may already have listeners, so the test compares against this count
    // instead of zero.
    const std::size_t before = Platform::Input::OnFingerUp().Count();
    PlayerRig rig(_world, GameData::AbilityType::Bite);
    _world.Step();
    EXPECT_EQ(Platform::Input::OnFingerUp().Count(), before + 2);  // the player and the joystick
    Platform::Destroy(rig.player->gameObject());
    // The removal is complete after this frame; rig.player must not be used from here on.
    _world.Step();
    EXPECT_EQ(Platform::Input::OnFingerUp().Count(), before + 1);
    _world.Tap();
    _world.Step();  // nobody left to touch a removed player
}

TEST_F(PlayerCharacterTest, WithoutAJoystickOrMoverThePlayerStillRuns) {
    Platform::GameObject& object = _world.Create("Bare");
    auto& player = object.AddComponent<Game::PlayerCharacter>();
    _world.Step(10);
    EXPECT_EQ(player.InputDirection(), (Vector2{0.0f, 0.0f}));
    // The argument is a displacement, not a speed: without a mover it is added to the position
    // directly, with no frame needed.
    player.Move({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(object.transform().position(), (Vector3{1.0f, 0.0f, 0.0f}));
    // With no GameData assigned, a slot reads as empty instead of failing.
    EXPECT_EQ(player.GetAbilityType(0), GameData::AbilityType::None);
}

}  // namespace
