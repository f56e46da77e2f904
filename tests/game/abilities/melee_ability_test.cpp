/*
 * Checks the bite and punch abilities by running their sequences directly on a player at the
 * origin and reading back enemy health, facing, knockback and feedback commands. Both abilities
 * report to the same hit and miss feedback sets, so the counts add up over whichever abilities a
 * test uses. Damage, turn and the start of a knockback are expected before Use returns, while the
 * sequence's end and the travel of a push need the world to be stepped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/abilities/ability_test_rig.hpp"

namespace {

using namespace GameTests;
using Platform::FeedbackCommand;
using Platform::FeedbackSet;
using Platform::Vector3;

class MeleeAbilityTest : public AbilityTest {
protected:
    // Fixes the values the expectations are computed from, so they do not depend on the abilities'
    // defaults. The damages differ, 2 for the bite and 3 for the punch, so the remaining health
    // tells which one struck.
    MeleeAbilityTest() {
        auto& bite = _rig.player->biteAbility;
        bite.maxRange = 3.0f;
        bite.maxAimAssistAngle = 120.0f;
        bite.damage = 2.0f;
        bite.biteHitFeedback = Platform::Ref<FeedbackSet>(_hit);
        bite.biteMissFeedback = Platform::Ref<FeedbackSet>(_miss);
        auto& punch = _rig.player->punchAbility;
        punch.maxRange = 3.0f;
        punch.maxAimAssistAngle = 120.0f;
        punch.damage = 3.0f;
        punch.knockback = 5.0f;
        punch.hitFeedback = Platform::Ref<FeedbackSet>(_hit);
        punch.missFeedback = Platform::Ref<FeedbackSet>(_miss);
    }

    FeedbackSet& _hit = MakeFeedback(_world, "Hit");
    FeedbackSet& _miss = MakeFeedback(_world, "Miss");
};

TEST_F(MeleeAbilityTest, AMissTurnsNothingDamagesNothingAndLastsOneFrame) {
    TestEnemy& behind = MakeActor(_world, "Behind", {0.0f, 0.0f, -1.0f});
    using Game::Player::Abilities::Ability;
    for (Ability* ability : {static_cast<Ability*>(&_rig.player->biteAbility),
                             static_cast<Ability*>(&_rig.player->punchAbility)}) {
        const Platform::SequenceHandle run = Use(*ability);
        EXPECT_TRUE(run.IsRunning());
        _world.Step();
        EXPECT_FALSE(run.IsRunning());
    }
    EXPECT_EQ(Forward(), (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(behind.CurrentHealth(), 10.0f);
    EXPECT_EQ(_hit.PlayCount(), 0);
    EXPECT_EQ(_miss.PlayCount(), 2);
    EXPECT_EQ(_miss.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Play,
                                            FeedbackCommand::Stop, FeedbackCommand::Play}));
    // Each use stops both sets before playing one of them, so the hit set is stopped twice without
    // having played.
    EXPECT_EQ(_hit.StopCount(), 2);
}

TEST_F(MeleeAbilityTest, BiteTurnsTowardTheTargetOnTheGroundAndStrikesAtOnce) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", AtAngle(45.0f, 2.0f, 1.0f));
    Use(_rig.player->biteAbility);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 8.0f);
    // The target is 1 unit up, but the turn drops the height: the flat direction gives x =
    // sqrt(0.5), about 0.707, where the full direction would give about 0.632.
    EXPECT_NEAR(Forward().x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(Forward().y, 0.0f, 1e-6f);
    EXPECT_EQ(_hit.PlayCount(), 1);
    EXPECT_EQ(_miss.PlayCount(), 0);
    EXPECT_EQ(_miss.StopCount(), 1);
}

TEST_F(MeleeAbilityTest, ADeadTargetIsStillFoundAndCountsAsAHit) {
    TestEnemy& dead = MakeActor(_world, "Dead", AtAngle(-45.0f, 2.0f), 0.0f);
    int damaged = 0;
    dead.Damaged.Add([&] { ++damaged; });
    Use(_rig.player->punchAbility);
    EXPECT_EQ(damaged, 0);
    EXPECT_TRUE(dead.KnockbackActive());  // the punch still knocks it back
    EXPECT_NEAR(Forward().x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(_hit.PlayCount(), 1);
}

TEST_F(MeleeAbilityTest, PunchDamagesThenKnocksBackInProportionToTheFlatDistance) {
    // The flat distance is 2 and the full distance about 2.236, so a push that counted the height
    // would be about 11.18 instead of 10 and would carry the enemy past z = 4.5.
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 1.0f, 2.0f});
    bool knockbackBeforeDamage = false;
    enemy.Damaged.Add([&] { knockbackBeforeDamage = enemy.KnockbackActive(); });
    Use(_rig.player->punchAbility);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 7.0f);
    EXPECT_FALSE(knockbackBeforeDamage);
    EXPECT_TRUE(enemy.KnockbackActive());
    _world.Step(20);
    // A force of 2 × 5 = 10 units per second for a quarter second, horizontal only.
    EXPECT_NEAR(enemy.transform().position().z, 4.5f, 1e-3f);
    EXPECT_NEAR(enemy.transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(enemy.transform().position().x, 0.0f, 1e-5f);
}

TEST_F(MeleeAbilityTest, ATargetStraightAboveIsHitWithoutPushOrTurn) {
    // Facing +x instead of the default +z makes an unwanted turn visible. A target straight above
    // has no flat direction to turn to or to push along.
    _rig.transform().SetRotation(Platform::Math::LookRotation({1.0f, 0.0f, 0.0f}));
    TestEnemy& above = MakeActor(_world, "Above", {0.0f, 2.0f, 0.0f});
    Use(_rig.player->punchAbility);
    _world.Step(20);
    EXPECT_FLOAT_EQ(above.CurrentHealth(), 7.0f);
    EXPECT_EQ(above.transform().position(), (Vector3{0.0f, 2.0f, 0.0f}));
    EXPECT_NEAR(Forward().x, 1.0f, 1e-5f);  // kept its facing
}

TEST_F(MeleeAbilityTest, UsingAnAbilityTwiceRestartsItsFeedback) {
    MakeActor(_world, "Enemy", {0.0f, 0.0f, 2.0f});
    Use(_rig.player->biteAbility);
    _world.Step();
    Use(_rig.player->biteAbility);
    EXPECT_EQ(_hit.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Play,
                                            FeedbackCommand::Stop, FeedbackCommand::Play}));
}

}  // namespace
