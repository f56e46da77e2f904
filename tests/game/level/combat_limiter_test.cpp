/*
 * Drives a limiter that decides when combatants may enter combat, and checks the two reasons it
 * has to refuse them: too little time since the last registration, and too much value already
 * engaged. The tests ask CanEnterCombat, call RegisterCombatValue to start an engagement, and step
 * a simulated world so that gaps and engagements run out in game time. Asking and registering are
 * separate calls, so registering without asking still counts. The last test works without the
 * fixture and checks how a combatant comes to its limiter.
 */
#include "game/level/combat_limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/level/combatant.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/objects.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Game::Level::Combatant;
using Game::Level::CombatLimiter;

// A limiter with fixed timings (entry gap 0.25 s, engagements 2 s) unless a test draws them,
// and combatants that ask it.
class CombatLimiterTest : public ::testing::Test {
protected:
    CombatLimiterTest() {
        // With equal minimum and maximum a draw can have only one result. The gap drawn when
        // _limiter was created is older than this body and keeps its value until the first
        // registration.
        _limiter.minCombatEntryInterval = _limiter.maxCombatEntryInterval = 0.25f;
        _limiter.minCombatCooldownTime = _limiter.maxCombatCooldownTime = 2.0f;
    }

    Combatant& MakeCombatant(int value = 1) {
        Combatant& c = _world.CreateWith<Combatant>("Combatant " + std::to_string(_combatants.size()));
        c.combatValue = value;
        _combatants.push_back(&c);
        return c;
    }

    // Steps until the entry gap since the last registration has passed.
    void WaitForGap() {
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(_world.StepUntil(
            [&] { return _limiter.TimeSinceLastCombat() >= _limiter.TargetTimeSinceLastCombat(); }, 120));
    }

    Platform::Testing::TestWorld _world;
    // Must stay below _world: members are initialised in the order of declaration, and the limiter
    // is created inside that world.
    CombatLimiter& _limiter = _world.CreateWith<CombatLimiter>("CombatLimiter");
    std::vector<Combatant*> _combatants;
};

TEST_F(CombatLimiterTest, AtMostTheBudgetIsEngagedAndAFourthAttackerWaitsForAnEngagementToEnd) {
    for (int i = 0; i < 4; ++i) MakeCombatant();
    const double firstGap = _limiter.TargetTimeSinceLastCombat();  // drawn at creation, defaults
    EXPECT_GE(firstGap, 0.25);
    EXPECT_LE(firstGap, 0.5);
    std::vector<double> starts(4, -1.0);
    int most = 0;
    // 240 frames at 1/60 s are 4 s, while the fourth start is due after about 2.5 s at the latest:
    // a first gap of up to 0.5 s plus one engagement of 2 s.
    for (int frame = 0; frame < 240; ++frame) {
        _world.Step();
        for (std::size_t i = 0; i < _combatants.size(); ++i) {
            // A start that is no longer negative keeps an attacker from registering twice.
            // Attackers are asked in order of creation, so the starts rise with the index, which
            // the differences below rely on.
            if (starts[i] < 0.0 && _combatants[i]->CanEnterCombat()) {
                _combatants[i]->RegisterCombatValue();
                starts[i] = Platform::Time::timeAsDouble();
            }
        }
        most = std::max(most, _limiter.ActiveCombatValue());
    }
    EXPECT_EQ(most, 3);
    for (int i = 0; i < 4; ++i) ASSERT_GE(starts[static_cast<std::size_t>(i)], 0.0) << "attacker " << i;
    // An entry can only happen on a step, so it may come up to one frame late: a gap of 0.26 s is
    // first seen as passed at frame 16, at 0.267 s.
    EXPECT_NEAR(starts[0], firstGap, 1.0 / 60.0 + 1e-6);
    EXPECT_NEAR(starts[1] - starts[0], 0.25, 1.0 / 60.0 + 1e-6);
    EXPECT_NEAR(starts[2] - starts[1], 0.25, 1.0 / 60.0 + 1e-6);
    EXPECT_NEAR(starts[3] - starts[0], 2.0, 1.0 / 60.0 + 1e-6);  // when the first engagement ends
}

TEST_F(CombatLimiterTest, TheSecondAttackerReadyInTheSameFrameIsRefusedByTheFreshGap) {
    Combatant& first = MakeCombatant();
    Combatant& second = MakeCombatant();
    WaitForGap();
    EXPECT_TRUE(first.CanEnterCombat());
    EXPECT_TRUE(second.CanEnterCombat());
    first.RegisterCombatValue();
    EXPECT_EQ(_limiter.ActiveCombatValue(), 1);  // raised before the call returns
    // The budget would still allow it, as 1 + 1 is below 3, so the refusal comes from the gap
    // alone.
    EXPECT_FALSE(second.CanEnterCombat());
    EXPECT_FLOAT_EQ(_limiter.TimeSinceLastCombat(), 0.0f);
}

TEST_F(CombatLimiterTest, ACombatantOfValueTwoFitsOnlyWhileAtMostOneUnitIsEngaged) {
    Combatant& heavy = MakeCombatant(2);
    Combatant& a = MakeCombatant();
    Combatant& b = MakeCombatant();
    WaitForGap();
    a.RegisterCombatValue();
    WaitForGap();
    b.RegisterCombatValue();
    WaitForGap();
    ASSERT_EQ(_limiter.ActiveCombatValue(), 2);
    // The gap has been waited out, so the budget decides: 2 + 2 = 4 is over 3, while 2 + 1 = 3
    // just fits.
    EXPECT_FALSE(heavy.CanEnterCombat());
    EXPECT_TRUE(a.CanEnterCombat());  // a unit still fits

    // The two engagements began at least 0.25 s apart and last 2 s each, so there is a time when
    // exactly one is left.
    ASSERT_TRUE(_world.StepUntil([&] { return _limiter.ActiveCombatValue() == 1; }, 180));
    EXPECT_TRUE(heavy.CanEnterCombat());
    heavy.RegisterCombatValue();
    EXPECT_EQ(_limiter.ActiveCombatValue(), 3);
}

TEST_F(CombatLimiterTest, ValueZeroAlwaysEntersEngagesNothingAndStillRestartsTheGap) {
    Combatant& free = MakeCombatant(0);
    Combatant& other = MakeCombatant();
    _limiter.maxActiveCombatValue = 0;   // no budget at all
    EXPECT_TRUE(free.CanEnterCombat());  // before the first gap has passed, too
    WaitForGap();
    EXPECT_FALSE(other.CanEnterCombat());
    _limiter.maxActiveCombatValue = 3;
    ASSERT_TRUE(other.CanEnterCombat());
    free.RegisterCombatValue();
    EXPECT_EQ(_limiter.ActiveCombatValue(), 0);
    // Nothing is engaged and 0 + 1 fits into 3, so only a gap restarted by the registration of
    // value 0 can refuse here.
    EXPECT_FALSE(other.CanEnterCombat());
    EXPECT_TRUE(free.CanEnterCombat());
}

TEST_F(CombatLimiterTest, GapsAndEngagementsAreDrawnFromTheirRanges) {
    _limiter.minCombatEntryInterval = 0.25f;
    _limiter.maxCombatEntryInterval = 0.5f;
    _limiter.minCombatCooldownTime = 2.0f;
    _limiter.maxCombatCooldownTime = 3.0f;
    Combatant& attacker = MakeCombatant();
    for (int sample = 0; sample < 5; ++sample) {
        // Registers without asking, so the gap need not pass first. The wait below lets the
        // engagement end, and each sample starts from an active value of 0.
        attacker.RegisterCombatValue();
        EXPECT_GE(_limiter.TargetTimeSinceLastCombat(), 0.25f);
        EXPECT_LE(_limiter.TargetTimeSinceLastCombat(), 0.5f);
        const double start = Platform::Time::timeAsDouble();
        ASSERT_TRUE(_world.StepUntil([&] { return _limiter.ActiveCombatValue() == 0; }, 240));
        const double held = Platform::Time::timeAsDouble() - start;
        EXPECT_GE(held, 2.0 - 1e-6);
        EXPECT_LE(held, 3.0 + 1.0 / 60.0 + 1e-6);
    }
}

TEST(CombatantTest, FindsALimiterListedAfterItAndWithoutOneLimitsNothing) {
    Platform::Testing::TestWorld world;
    Combatant& early = world.CreateWith<Combatant>("Early");
    EXPECT_EQ(early.Limiter(), nullptr);
    EXPECT_TRUE(early.CanEnterCombat());
    early.RegisterCombatValue();  // goes nowhere

    CombatLimiter& limiter = world.CreateWith<CombatLimiter>("CombatLimiter");
    world.Step();  // the combatant's start looks again
    EXPECT_EQ(early.Limiter(), &limiter);
    // Being refused shows that the limiter is now asked, since without one the same call was
    // allowed.
    EXPECT_FALSE(early.CanEnterCombat());  // the first gap has not passed yet
}

}  // namespace
