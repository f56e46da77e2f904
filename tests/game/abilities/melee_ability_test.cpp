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
    MeleeAbilityTest() {
        auto& bite = rig.player->biteAbility;
        bite.maxRange = 3.0f;
        bite.maxAimAssistAngle = 120.0f;
        bite.damage = 2.0f;
        bite.biteHitFeedback = Platform::Ref<FeedbackSet>(hit);
        bite.biteMissFeedback = Platform::Ref<FeedbackSet>(miss);
        auto& punch = rig.player->punchAbility;
        punch.maxRange = 3.0f;
        punch.maxAimAssistAngle = 120.0f;
        punch.damage = 3.0f;
        punch.knockback = 5.0f;
        punch.hitFeedback = Platform::Ref<FeedbackSet>(hit);
        punch.missFeedback = Platform::Ref<FeedbackSet>(miss);
    }

    FeedbackSet& hit = MakeFeedback(world, "Hit");
    FeedbackSet& miss = MakeFeedback(world, "Miss");
};

TEST_F(MeleeAbilityTest, AMissTurnsNothingDamagesNothingAndLastsOneFrame) {
    TestEnemy& behind = MakeActor(world, "Behind", {0.0f, 0.0f, -1.0f});
    using Game::Player::Abilities::Ability;
    for (Ability* ability : {static_cast<Ability*>(&rig.player->biteAbility),
                             static_cast<Ability*>(&rig.player->punchAbility)}) {
        const Platform::SequenceHandle run = Use(*ability);
        EXPECT_TRUE(run.IsRunning());
        world.Step();
        EXPECT_FALSE(run.IsRunning());
    }
    EXPECT_EQ(Forward(), (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(behind.CurrentHealth(), 10.0f);
    EXPECT_EQ(hit.PlayCount(), 0);
    EXPECT_EQ(miss.PlayCount(), 2);
    EXPECT_EQ(miss.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Play,
                                            FeedbackCommand::Stop, FeedbackCommand::Play}));
    EXPECT_EQ(hit.StopCount(), 2);
}

TEST_F(MeleeAbilityTest, BiteTurnsTowardTheTargetOnTheGroundAndStrikesAtOnce) {
    TestEnemy& enemy = MakeActor(world, "Enemy", AtAngle(45.0f, 2.0f, 1.0f));
    Use(rig.player->biteAbility);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 8.0f);
    EXPECT_NEAR(Forward().x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(Forward().y, 0.0f, 1e-6f);
    EXPECT_EQ(hit.PlayCount(), 1);
    EXPECT_EQ(miss.PlayCount(), 0);
    EXPECT_EQ(miss.StopCount(), 1);
}

TEST_F(MeleeAbilityTest, ADeadTargetIsStillFoundAndCountsAsAHit) {
    TestEnemy& dead = MakeActor(world, "Dead", AtAngle(-45.0f, 2.0f), 0.0f);
    int damaged = 0;
    dead.Damaged.Add([&] { ++damaged; });
    Use(rig.player->punchAbility);
    EXPECT_EQ(damaged, 0);
    EXPECT_TRUE(dead.KnockbackActive());  // the punch still knocks it back
    EXPECT_NEAR(Forward().x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(hit.PlayCount(), 1);
}

TEST_F(MeleeAbilityTest, PunchDamagesThenKnocksBackInProportionToTheFlatDistance) {
    TestEnemy& enemy = MakeActor(world, "Enemy", {0.0f, 1.0f, 2.0f});
    bool knockbackBeforeDamage = false;
    enemy.Damaged.Add([&] { knockbackBeforeDamage = enemy.KnockbackActive(); });
    Use(rig.player->punchAbility);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 7.0f);
    EXPECT_FALSE(knockbackBeforeDamage);
    EXPECT_TRUE(enemy.KnockbackActive());
    world.Step(20);
    // A force of 2 × 5 = 10 units per second for a quarter second, horizontal only.
    EXPECT_NEAR(enemy.transform().position().z, 4.5f, 1e-3f);
    EXPECT_NEAR(enemy.transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(enemy.transform().position().x, 0.0f, 1e-5f);
}

TEST_F(MeleeAbilityTest, ATargetStraightAboveIsHitWithoutPushOrTurn) {
    rig.transform().SetRotation(Platform::Math::LookRotation({1.0f, 0.0f, 0.0f}));
    TestEnemy& above = MakeActor(world, "Above", {0.0f, 2.0f, 0.0f});
    Use(rig.player->punchAbility);
    world.Step(20);
    EXPECT_FLOAT_EQ(above.CurrentHealth(), 7.0f);
    EXPECT_EQ(above.transform().position(), (Vector3{0.0f, 2.0f, 0.0f}));
    EXPECT_NEAR(Forward().x, 1.0f, 1e-5f);  // kept its facing
}

TEST_F(MeleeAbilityTest, UsingAnAbilityTwiceRestartsItsFeedback) {
    MakeActor(world, "Enemy", {0.0f, 0.0f, 2.0f});
    Use(rig.player->biteAbility);
    world.Step();
    Use(rig.player->biteAbility);
    EXPECT_EQ(hit.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Play,
                                            FeedbackCommand::Stop, FeedbackCommand::Play}));
}

}  // namespace
