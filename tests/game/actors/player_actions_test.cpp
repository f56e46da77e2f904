/*
 * Drives the player's tap-triggered abilities, its rage and its automatic close attack in a
 * simulated world, one frame of 1/60 s at a time. The first fixture tunes the player, then the
 * first Step starts it and fills its slots. With bite and punch equipped, a tap runs slot 1 in its
 * own frame and slot 2 in the next, and rage is paid in the frame after that. Tests read animator
 * triggers, feedback counts, health, rage and bars to see what ran. Step counts are therefore part
 * of what is asserted: changing one shifts the expected values.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/game/actors/player_test_rig.hpp"

namespace {

using namespace GameTests;
using AbilityType = Game::GameData::AbilityType;
using Platform::FeedbackSet;

// A player with the bite in slot 1 and the punch in slot 2, both able to reach an enemy 1.5 units
// in front of it (out of reach of the automatic attack). Tests tune it, then call Begin().
class PlayerActionsTest : public ::testing::Test {
protected:
    // The body runs after all the members below are built, so the feedback sets it refers to
    // already exist.
    PlayerActionsTest() {
        Game::PlayerCharacter& p = *_rig.player;
        p.biteAbility.maxRange = 3.0f;
        p.biteAbility.maxAimAssistAngle = 90.0f;
        p.biteAbility.cooldown = 1.0f;
        p.biteAbility.damage = 1.0f;
        p.biteAbility.biteHitFeedback = Platform::Ref<FeedbackSet>(_biteHit);
        p.punchAbility.maxRange = 3.0f;
        p.punchAbility.maxAimAssistAngle = 90.0f;
        p.punchAbility.cooldown = 2.0f;
        p.punchAbility.damage = 2.0f;
        p.punchAbility.hitFeedback = Platform::Ref<FeedbackSet>(_punchHit);
        // At 1.5 units the enemy stays outside this radius; an automatic hit would upset the exact
        // health values the tests expect.
        p.aggroRadius = 0.5f;
        p.maxRage = 100;
        // A test on this fixture runs at most three sequences, worth 30 rage at 10 each, so
        // berserk cannot alter the damage unless a test lowers this threshold.
        p.berserkThreshold = 100;
        p.ragePerAttack = 10;
    }

    // Start: slots filled, bars prepared, taps heard from now on.
    void Begin() { _world.Step(); }
    // Taps and runs the frame that hears it.
    void Tap() {
        // The world only delivers the tap; the player acts on it in the Step that follows, so both
        // belong together.
        _world.Tap();
        _world.Step();
    }
    // Bite and punch fire the same trigger, so this tells how many abilities started, not which
    // ones.
    int Specials() const { return _rig.animator->TriggerCount("Special"); }

    // Declared first because the members below are built from it, which also means it is destroyed
    // last.
    Platform::Testing::TestWorld _world;
    PlayerRig _rig{_world, AbilityType::Bite, AbilityType::Punch};
    FeedbackSet& _biteHit = MakeFeedback(_world, "BiteHit");
    FeedbackSet& _punchHit = MakeFeedback(_world, "PunchHit");
    FeedbackSet& _berserk = MakeFeedback(_world, "Berserk");
    TestEnemy& _enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 1.5f}, 100.0f);
};

TEST_F(PlayerActionsTest, OneTapRunsBothSlotsInOrderAndGivesRageOnce) {
    _rig.player->useCooldowns = true;
    Begin();
    Tap();
    EXPECT_EQ(_biteHit.PlayCount(), 1);   // slot 1 runs in the tap's frame
    EXPECT_EQ(_punchHit.PlayCount(), 0);  // slot 2 waits for it to end
    EXPECT_FLOAT_EQ(_enemy.CurrentHealth(), 99.0f);
    _world.Step();
    EXPECT_EQ(_punchHit.PlayCount(), 1);
    EXPECT_FLOAT_EQ(_enemy.CurrentHealth(), 97.0f);
    EXPECT_TRUE(_rig.player->IsHandlingAbility());
    // Both hits have landed, yet rage is still zero because it is paid once, when the whole
    // sequence ends.
    EXPECT_EQ(_rig.player->Rage(), 0.0f);
    _world.Step();
    EXPECT_FALSE(_rig.player->IsHandlingAbility());
    EXPECT_EQ(_rig.player->Rage(), 10.0f);
    EXPECT_EQ(Specials(), 2);
    // Three frames have run since Begin() and all three count against the bite, its own frame
    // included. The punch started one frame later but has lost only 1/60 s, so its starting frame
    // does not count.
    EXPECT_NEAR(_rig.player->Cooldown(0), 1.0f - 3.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(_rig.player->Cooldown(1), 2.0f - 1.0f / 60.0f, 1e-4f);
    // A bar fills while its cooldown runs out.
    EXPECT_NEAR(_rig.abilityBar1->Value(), 3.0f / 60.0f, 1e-4f);
    // The maximum is the slot's full cooldown and the value is the part already served: 1 - (1 -
    // 3/60) = 3/60.
    EXPECT_FLOAT_EQ(_rig.abilityBar1->Max(), 1.0f);
    EXPECT_NEAR(_rig.abilityBar2->Value(), 1.0f / 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(_rig.abilityBar2->Max(), 2.0f);
    EXPECT_TRUE(_rig.abilityBar2->IsShown());
}

TEST_F(PlayerActionsTest, PerSlotCooldownsFireOnlyTheReadySlots) {
    _rig.player->useCooldowns = true;
    // The half second stepped after the first tap outlasts 0.2 s but not 5 s, which leaves exactly
    // one slot ready.
    _rig.player->biteAbility.cooldown = 5.0f;
    _rig.player->punchAbility.cooldown = 0.2f;
    Begin();
    Tap();
    _world.Step(2);
    _world.StepSeconds(0.5);  // the punch is ready again, the bite is not

    Tap();  // slot 1 cooling, slot 2 ready
    _world.Step(2);
    EXPECT_EQ(_biteHit.PlayCount(), 1);
    EXPECT_EQ(_punchHit.PlayCount(), 2);
    // A sequence in which only one slot fires still earns the full 10, the same as the first one
    // with two.
    EXPECT_EQ(_rig.player->Rage(), 20.0f);

    _world.StepSeconds(0.5);
    // The previous punch has finished cooling, so the new length applies from the next punch on
    // and keeps that slot far from ready at the last tap.
    _rig.player->punchAbility.cooldown = 5.0f;
    Tap();
    _world.Step(2);
    Tap();  // neither slot ready: nothing happens, no rage
    _world.Step(2);
    EXPECT_EQ(_punchHit.PlayCount(), 3);
    // Two abilities came from the first tap, one each from the second and third, and none from the
    // fourth.
    EXPECT_EQ(Specials(), 4);
    EXPECT_EQ(_rig.player->Rage(), 30.0f);
    EXPECT_FALSE(_rig.player->IsHandlingAbility());
}

TEST_F(PlayerActionsTest, CombinedCooldownSpendsEarlyTapsAndFiresBothWhenOver) {
    _rig.player->useCooldowns = true;
    _rig.player->useCombinedCooldown = true;
    _rig.player->biteAbility.cooldown = 1.5f;
    _rig.player->punchAbility.cooldown = 2.5f;
    Begin();
    // The slots' cooldowns are added, 1.5 + 2.5, rather than the longer one being taken.
    EXPECT_FLOAT_EQ(_rig.player->TotalCombinedCooldown(), 4.0f);
    EXPECT_FALSE(_rig.abilityBar2->IsShown());

    Tap();
    _world.Step(2);
    EXPECT_EQ(Specials(), 2);
    // The tap and the two steps after it already used three frames; subtracting them puts the next
    // tap's frame exactly 3 s after the first.
    _world.StepSeconds(3.0 - 3.0 / 60.0);
    Tap();  // 3 s after the previous tap: spent without effect
    _world.Step(2);
    EXPECT_EQ(Specials(), 2);
    EXPECT_EQ(_rig.player->Rage(), 10.0f);
    EXPECT_NEAR(_rig.abilityBar1->Value(), 4.0f - _rig.player->CombinedCooldown(), 1e-5f);
    EXPECT_FLOAT_EQ(_rig.abilityBar1->Max(), 4.0f);

    _world.StepSeconds(1.1);
    // This tap lands about 4.15 s after the first. Had the early tap at 3 s restarted the
    // cooldown, it would last until 7 s and block this one.
    Tap();  // past 4 s: both fire
    _world.Step(2);
    EXPECT_EQ(Specials(), 4);
    EXPECT_EQ(_rig.player->Rage(), 20.0f);
    EXPECT_FALSE(_rig.abilityBar2->IsShown());
}

TEST_F(PlayerActionsTest, WithoutCooldownsEveryTapFiresBothAndTheBarsStayHidden) {
    Begin();
    // Each pass takes three frames, enough for the sequence to end but far less than the 1 s and 2
    // s cooldowns the fixture sets, so those are evidently ignored.
    for (int i = 0; i < 3; ++i) {
        Tap();
        _world.Step(2);
    }
    EXPECT_EQ(_biteHit.PlayCount(), 3);
    EXPECT_EQ(_punchHit.PlayCount(), 3);
    EXPECT_FALSE(_rig.abilityBar1->IsShown());
    EXPECT_FALSE(_rig.abilityBar2->IsShown());
    EXPECT_TRUE(_rig.abilityBar1->hideAtZero);
}

TEST_F(PlayerActionsTest, EmptiedSlotsAreSkippedAndTheChoiceIsShared) {
    Begin();
    // Done after Begin(), since the start is what fills the slots.
    _rig.player->SetAbilityType(0, AbilityType::None);
    // The setter writes through to the GameData object, so whoever reads that data sees the new
    // choice.
    EXPECT_EQ(_rig.data->Abilities[0], AbilityType::None);
    EXPECT_EQ(_rig.player->GetAbilityType(0), AbilityType::None);
    EXPECT_EQ(_rig.player->ActiveAbility(0), nullptr);
    Tap();
    _world.Step(2);
    EXPECT_EQ(_biteHit.PlayCount(), 0);
    EXPECT_EQ(_punchHit.PlayCount(), 1);

    _rig.player->SetAbilityType(1, AbilityType::Vomit);
    EXPECT_EQ(_rig.player->GetAbilityType(1), AbilityType::Vomit);
    EXPECT_EQ(_rig.player->ActiveAbility(1), &_rig.player->vomitAbility);
    _rig.player->SetAbilityType(1, static_cast<AbilityType>(-1));  // outside the list: an empty slot
    // The odd value is stored and read back as it is; only the lookup of the active ability treats
    // it as empty.
    EXPECT_EQ(_rig.player->GetAbilityType(1), static_cast<AbilityType>(-1));
    EXPECT_EQ(_rig.player->ActiveAbility(1), nullptr);
    _rig.player->SetAbilityType(0, static_cast<AbilityType>(42));
    EXPECT_EQ(_rig.player->ActiveAbility(0), nullptr);
    Tap();
    _world.Step(2);
    // The one trigger and the 10 rage both come from the punch before the slots were emptied.
    EXPECT_EQ(Specials(), 1);  // nothing ran, no rage
    EXPECT_EQ(_rig.player->Rage(), 10.0f);

    // Unlike the ability value, the slot index is checked: only 0 and 1 are accepted.
    EXPECT_THROW(_rig.player->SetAbilityType(2, AbilityType::Bite), std::out_of_range);
    EXPECT_THROW((void)_rig.player->GetAbilityType(-1), std::out_of_range);
}

// --- Rage and berserk ------------------------------------------------------------------------

class BerserkTest : public PlayerActionsTest, public ::testing::WithParamInterface<bool> {};

// A single bite lifts rage from 0 to 6, exactly the threshold, which shows that reaching it is
// enough. Rage then decays by 1 per second, and the flag decides whether berserk ends just below 6
// or at 0.
TEST_P(BerserkTest, StartsAtTheThresholdAndEndsBelowItOrOnlyWhenEmpty) {
    const bool lastsUntilEmpty = GetParam();
    Game::PlayerCharacter& p = *_rig.player;
    p.maxRage = 10;
    p.berserkThreshold = 6;
    p.ragePerAttack = 6;
    p.rageLossPerSecond = 1.0f;
    p.berserkLastsUntilEmpty = lastsUntilEmpty;
    p.berserkFeedback = Platform::Ref<FeedbackSet>(_berserk);
    Begin();
    // With the punch gone the sequence is one frame shorter, so Tap() and a single Step complete
    // it.
    p.SetAbilityType(1, AbilityType::None);
    Tap();
    _world.Step();
    // Fatal on failure, because the timings below assume a start at exactly 6, with no decay yet
    // in the frame that pays the rage.
    ASSERT_FLOAT_EQ(p.Rage(), 6.0f);
    EXPECT_TRUE(p.IsBerserking());
    EXPECT_FLOAT_EQ(p.DamageMultiplier(), p.berserkDamageMultiplier);
    EXPECT_EQ(_berserk.PlayCount(), 1);
    EXPECT_FLOAT_EQ(_rig.rageBar->Value(), 6.0f);
    EXPECT_FLOAT_EQ(_rig.rageBar->Max(), 10.0f);

    if (lastsUntilEmpty) {
        _world.Step(300);  // five seconds of decay: far below the threshold
        EXPECT_LT(p.Rage(), 1.1f);
        EXPECT_TRUE(p.IsBerserking());
        // About 1 rage is left, which takes some 60 frames to drain; the limit of 90 leaves room
        // for rounding.
        ASSERT_TRUE(_world.StepUntil([&] { return !p.IsBerserking(); }, 90));
        EXPECT_EQ(p.Rage(), 0.0f);
    } else {
        _world.Step();  // 6 - 1/60 is below the threshold
        EXPECT_FALSE(p.IsBerserking());
    }
    // Berserk must start and stop its feedback once each, not once per frame spent in that state.
    EXPECT_EQ(_berserk.StopCount(), 1);
    EXPECT_EQ(_berserk.PlayCount(), 1);
    EXPECT_FLOAT_EQ(p.DamageMultiplier(), 1.0f);
}

// Bool() runs the test twice, once with false and once with true.
INSTANTIATE_TEST_SUITE_P(LastsUntilEmpty, BerserkTest, ::testing::Bool());

TEST_F(PlayerActionsTest, RageIsClampedToItsMaximum) {
    _rig.player->maxRage = 10;
    _rig.player->berserkThreshold = 100;
    // One sequence offers 15, more than the cap of 10, so the excess has to be dropped.
    _rig.player->ragePerAttack = 15;
    Begin();
    Tap();
    _world.Step(2);
    EXPECT_FLOAT_EQ(_rig.player->Rage(), 10.0f);
    EXPECT_FLOAT_EQ(_rig.rageBar->Value(), 10.0f);
    EXPECT_FALSE(_rig.player->IsBerserking());  // a threshold above the cap is never reached
}

// --- Automatic close attack ------------------------------------------------------------------

class PassiveAttackTest : public ::testing::Test {
protected:
    // The attack may use either animation, so the two triggers are summed and tests need not know
    // which one was chosen.
    int Attacks() const {
        return _rig.animator->TriggerCount("Attack1") + _rig.animator->TriggerCount("Attack2");
    }

    Platform::Testing::TestWorld _world;
    PlayerRig _rig{_world};
};

TEST_F(PassiveAttackTest, HitsHalfwayThroughAndTheNextStartsAfterTheFullDuration) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 0.8f}, 10.0f);
    _world.Step();  // frame 1: the attack starts
    EXPECT_TRUE(_rig.player->IsHandlingPassiveAttack());
    EXPECT_EQ(Attacks(), 1);
    // This reaches frame 15, one frame before the hit, to prove that damage does not land early.
    _world.Step(14);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 10.0f);
    _world.Step();  // frame 16: 0.25 s after the start
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 9.0f);
    _world.Step(15);  // frame 31: the attack ends
    EXPECT_FALSE(_rig.player->IsHandlingPassiveAttack());
    EXPECT_EQ(Attacks(), 1);
    // Frame 31 only ends the attack; the following one begins a frame later.
    _world.Step();
    EXPECT_EQ(Attacks(), 2);
}

TEST_F(PassiveAttackTest, IgnoresTheDeadAndWhatIsBehindOrOutOfReach) {
    // Each of the three fails a different condition, health, direction or distance, so none can
    // hide a mistake in the others.
    MakeActor(_world, "Dead", {0.0f, 0.0f, 0.8f}, 0.0f);
    MakeActor(_world, "Behind", {0.0f, 0.0f, -0.8f}, 10.0f);
    MakeActor(_world, "Far", {0.0f, 0.0f, 3.0f}, 10.0f);
    _world.Step(20);
    EXPECT_EQ(Attacks(), 0);
    EXPECT_FALSE(_rig.player->IsHandlingPassiveAttack());
}

TEST_F(PassiveAttackTest, ATargetThatDiesMeanwhileRefusesTheHit) {
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 0.8f}, 10.0f);
    int died = 0;
    enemy.Died.Add([&](Game::Damageable&) { ++died; });
    _world.Step();
    // The attack has already started, so the target dies between the start and the hit due in
    // frame 16.
    enemy.TakeDamage(10.0f);
    // Twenty frames carry the attack past its hit; a second death or health below zero would show
    // that it was applied to the dead target.
    _world.Step(20);
    EXPECT_EQ(died, 1);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 0.0f);
}

}  // namespace
