/*
 * Checks the dash, which moves the player, and the grapple, which moves a line and sometimes its
 * target. Each test configures its ability through the fixture, starts the sequence with Use and
 * then steps the world until the returned handle stops running. Use already runs the first part of
 * a sequence, so invulnerability, the first line step or even a whole degenerate run can be
 * checked before any step. Positions are compared with a tolerance of one frame's travel where a
 * dash may overshoot its goal.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/presentation/line_renderer.hpp"
#include "platform/system/log.hpp"
#include "tests/game/abilities/ability_test_rig.hpp"

namespace {

using namespace GameTests;
using Platform::Vector3;

// --- Dash ------------------------------------------------------------------------------------

class DashTest : public AbilityTest {
protected:
    // The tests derive their distances from these values: at 12 units per second and 60 frames per
    // second the dash covers 0.2 units per frame, and the 10 damage is exactly enough to kill an
    // enemy of 10 health.
    DashTest() {
        auto& dash = _rig.player->dashAbility;
        dash.maxRange = 6.0f;
        dash.maxAimAssistAngle = 60.0f;
        dash.speed = 12.0f;  // a full-range dash takes half a second
        dash.targetDistanceOffset = 0.25f;
        dash.AttackDistance = 2.0f;
        dash.damage = 10.0f;
        dash.dashFeedback = Platform::Ref<Platform::FeedbackSet>(_feedback);
    }

    Game::Player::Abilities::DashAbility& dash() { return _rig.player->dashAbility; }

    Platform::FeedbackSet& _feedback = MakeFeedback(_world, "Dash");
};

TEST_F(DashTest, WithoutATargetItRunsTheFullRangeInvulnerable) {
    MakeActor(_world, "Behind", {0.0f, 0.0f, -1.0f});
    const Platform::SequenceHandle run = Use(dash());
    EXPECT_TRUE(_rig.player->Invulnerable());
    EXPECT_EQ(_feedback.PlayCount(), 1);
    _world.Step(10);
    EXPECT_TRUE(run.IsRunning());
    // Ten frames in, the player is still dashing, so a refused hit shows that the invulnerability
    // lasts beyond the starting frame.
    EXPECT_FALSE(_rig.player->TakeDamage(1.0f));
    // The limit of 60 frames is twice the half second that a full-range dash needs, so a dash that
    // never ends fails here instead of hanging.
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 60));
    EXPECT_FALSE(_rig.player->Invulnerable());
    const Vector3 p = _rig.transform().position();
    EXPECT_GE(p.z, 6.0f - 1e-3f);
    EXPECT_LE(p.z, 6.0f + 12.0f / 60.0f + 1e-3f);  // at most one step past
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
}

TEST_F(DashTest, ATargetAsideOnlySetsTheDistanceAndTheEndStrikeUsesAFreshSearch) {
    TestEnemy& aside = MakeActor(_world, "Aside", AtAngle(20.0f, 5.0f));
    TestEnemy& ahead = MakeActor(_world, "Ahead", {0.0f, 0.0f, 6.5f});  // out of the first search's reach
    // The aside enemy stands at about (1.71, 0, 4.70). Taking 0.25 off its z gives a point about
    // 4.77 units from the player, and that length is then run straight ahead.
    const float planned =
        Platform::Math::Distance(Vector3{}, aside.transform().position() - Vector3{0.0f, 0.0f, 0.25f});
    // The capture has to exist before the dash starts, because the strike at the end writes the
    // line that is searched for below.
    Platform::ScopedLogCapture log;
    const Platform::SequenceHandle run = Use(dash());
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 60));
    const Vector3 p = _rig.transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);  // straight ahead, never turned
    EXPECT_GE(p.z, planned - 1e-3f);
    EXPECT_LE(p.z, planned + 12.0f / 60.0f + 1e-3f);
    // The aimed target is now beside and behind; the one ahead is within 2 units and struck.
    EXPECT_FLOAT_EQ(aside.CurrentHealth(), 10.0f);
    // The dash ends between about z = 4.77 and 4.97, which leaves 1.53 to 1.73 units to the enemy
    // at 6.5, inside the AttackDistance of 2.
    EXPECT_FLOAT_EQ(ahead.CurrentHealth(), 0.0f);
    EXPECT_NE(log.Text().find("dashing into: Ahead"), std::string::npos);
}

TEST_F(DashTest, ADestinationAtThePlayerEndsInTheStartingFrameAndExactlyAttackDistanceIsNotStruck) {
    // With the enemy at distance 2 and an offset of 2 the dash has no length, so the player stays
    // exactly 2 units away. The strike needs a distance below AttackDistance, so 2.0 misses and
    // the 2.01 set further down hits.
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 2.0f});
    dash().targetDistanceOffset = 2.0f;  // aims exactly at the player's own position
    const Platform::SequenceHandle run = Use(dash());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(_rig.player->Invulnerable());
    EXPECT_EQ(_rig.transform().position(), Vector3{});
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 10.0f);

    dash().AttackDistance = 2.01f;
    Use(dash());
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 0.0f);
}

TEST_F(DashTest, ANonPositiveSpeedMakesNoStepInsteadOfRunningForever) {
    dash().speed = 0.0f;
    const Platform::SequenceHandle run = Use(dash());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(_rig.player->Invulnerable());
    EXPECT_EQ(_rig.transform().position(), Vector3{});
}

TEST_F(DashTest, TheMoverStopsTheDashAtAWall) {
    // A wall 0.2 deep centred on z = 3 has its near face at z = 2.9. The player's centre must stay
    // 0.4 short of that, although the dash was planned for 6 units.
    MakeWall(_world, {0.0f, 1.0f, 3.0f}, {4.0f, 2.0f, 0.2f});
    const Platform::SequenceHandle run = Use(dash());
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 60));
    EXPECT_LT(_rig.transform().position().z, 2.9f - 0.4f + 1e-3f);
}

// --- Grapple ---------------------------------------------------------------------------------

class GrappleTest : public AbilityTest {
protected:
    GrappleTest() {
        // As a child of the player, one unit up, the hand gives the line an origin at (0, 1, 0)
        // while the player stays at the world's origin.
        _hand.transform().SetParent(&_rig.transform(), false);
        _hand.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        // Starts switched off, so that finding it enabled after Use shows the ability turned it
        // on.
        _line.SetEnabled(false);
        auto& grapple = _rig.player->grappleAbility;
        grapple.maxRange = 5.0f;
        grapple.maxAimAssistAngle = 60.0f;
        grapple.speed = 10.0f;  // out and back over 5 units: a quarter second each way
        grapple.impactDamage = 3.0f;
        grapple.blockingLayer = DEFAULT_MASK;
        grapple.grappleOrigin = Platform::Ref<Platform::GameObject>(_hand);
        grapple.grappleLine = Platform::Ref<Platform::LineRenderer>(_line);
    }

    Game::Player::Abilities::GrappleAbility& grapple() { return _rig.player->grappleAbility; }

    Platform::GameObject& _hand = _world.Create("Hand");
    Platform::LineRenderer& _line = _world.CreateWith<Platform::LineRenderer>("Line");
};

TEST_F(GrappleTest, WithoutATargetTheLineShootsStraightAheadAndBack) {
    const Platform::SequenceHandle run = Use(grapple());
    EXPECT_TRUE(_line.enabled());
    EXPECT_EQ(_line.GetPosition(0), (Vector3{0.0f, 1.0f, 0.0f}));
    // The first outward step happens in the starting frame.
    EXPECT_NEAR(_line.GetPosition(1).z, 5.0f * (1.0f / 60.0f) / 0.25f, 1e-4f);
    // With the step taken inside Use this makes 15 frames, or 0.25 s, which is the whole outward
    // leg. One frame more would already bring the tip back.
    _world.Step(14);
    EXPECT_NEAR(_line.GetPosition(1).z, 5.0f, 1e-3f);
    EXPECT_NEAR(_line.GetPosition(1).y, 0.0f, 1e-4f);  // aimed at the ground ahead of the player
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 40));
    EXPECT_FALSE(_line.enabled());
    EXPECT_NEAR(_line.GetPosition(1).z, 0.0f, 1e-4f);
    EXPECT_EQ(_line.GetPosition(0), (Vector3{0.0f, 1.0f, 0.0f}));
}

TEST_F(GrappleTest, TheTargetIsHitWhenTheLineArrivesAndDraggedToTheHandOnTheGround) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", {1.0f, 0.5f, 4.0f});
    const Platform::SequenceHandle run = Use(grapple());
    ASSERT_TRUE(_world.StepUntil([&] { return enemy.CurrentHealth() < 10.0f; }, 40));
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 7.0f);
    // The first return step happens in the same frame as the damage.
    EXPECT_FLOAT_EQ(enemy.transform().position().y, 0.0f);
    // Stepping stopped in the very frame the damage appeared, so a z below 4 means the drag had
    // already begun by then.
    EXPECT_LT(enemy.transform().position().z, 4.0f);
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 40));
    EXPECT_NEAR(enemy.transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(enemy.transform().position().z, 0.0f, 1e-4f);
    EXPECT_EQ(_rig.transform().position(), Vector3{});  // the player never moves
    EXPECT_FALSE(_line.enabled());
}

TEST_F(GrappleTest, ABlockedLineDropsTheTargetAndTurnsAtTheHitPoint) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 4.0f});
    MakeWall(_world, {0.0f, 0.5f, 2.0f}, {2.0f, 3.0f, 0.2f});  // face at z = 1.9
    const Platform::SequenceHandle run = Use(grapple());
    float farthest = 0.0f;
    // Use has already taken the first outward step, so the tip is sampled before each further step
    // and no position between is missed.
    while (run.IsRunning()) {
        farthest = std::max(farthest, _line.GetPosition(1).z);
        _world.Step();
    }
    EXPECT_NEAR(farthest, 1.9f, 1e-3f);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 10.0f);
    EXPECT_EQ(enemy.transform().position(), (Vector3{0.0f, 0.0f, 4.0f}));
}

TEST_F(GrappleTest, AWallTargetIsDamagedButNotDragged) {
    TestEnemy& point = MakeActor(_world, "DamagePoint", {0.0f, 0.5f, 3.0f});
    // The tag alone marks the target as a wall here; it is created like the other enemies and
    // still takes the 3 damage.
    point.gameObject().SetTag("Wall");
    const Platform::SequenceHandle run = Use(grapple());
    ASSERT_TRUE(_world.StepUntil([&] { return !run.IsRunning(); }, 60));
    EXPECT_FLOAT_EQ(point.CurrentHealth(), 7.0f);
    EXPECT_EQ(point.transform().position(), (Vector3{0.0f, 0.5f, 3.0f}));
}

TEST_F(GrappleTest, ANonPositiveSpeedMakesBothLegsInstant) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 3.0f});
    grapple().speed = 0.0f;
    const Platform::SequenceHandle run = Use(grapple());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(_line.enabled());
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 7.0f);
    // The hit still lands, but a return leg without steps in between does not pull the target
    // along.
    EXPECT_EQ(enemy.transform().position(), (Vector3{0.0f, 0.0f, 3.0f}));
}

}  // namespace
