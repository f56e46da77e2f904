/*
 * Pins down how an actor takes damage, heals, dies and is knocked back. The damage tests share a
 * recorded actor whose events go into a log and whose feedback sets and health bar are inspected,
 * so both the order and the number of reactions can be compared. OverrideHealth sets up a starting
 * health without leaving traces in that log. The knockback tests instead step a world frame by
 * frame and compare positions, since a push is spread over a quarter of a second.
 */
#include "game/actors/damageable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/tween.hpp"
#include "platform/scene/type_registry.hpp"
#include "tests/game/actors/player_test_rig.hpp"

// Makes the type known by name, so that the scene text in EnemyCreationTest can ask for a
// "TestEnemy" component.
ZH_REGISTER_TYPE(GameTests::TestEnemy, "TestEnemy", Game::Damageable)

namespace {

using namespace GameTests;
using Game::Damageable;
using Platform::FeedbackCommand;
using Platform::FeedbackSet;
using Platform::Vector3;

// Bundles the world, one recorded actor's feedback sets and bar, and the event log. The sets and
// the bar are shared by whatever actors a test records, so a test should record just one.
class DamageableTest : public ::testing::Test {
protected:
    // An actor with all its feedback sets and a health bar, recording events in `log`.
    Damageable& MakeRecordedActor(float maxHealth, bool mercy = false) {
        Damageable& actor = MakeActor<Damageable>(_world, "Actor", {}, maxHealth, DEFAULT_LAYER);
        actor.canReceiveMercy = mercy;
        actor.damagedFeedback = Platform::Ref<FeedbackSet>(_damaged);
        actor.deathFeedback = Platform::Ref<FeedbackSet>(_death);
        actor.healedFeedback = Platform::Ref<FeedbackSet>(_healed);
        actor.healthBar = Platform::Ref<Platform::HealthBar>(_bar);
        actor.Damaged.Add([this] { _log.push_back("Damaged"); });
        actor.Died.Add([this, &actor](Damageable& dead) {
            EXPECT_EQ(&dead, &actor);
            // The play count of the death feedback at this moment reveals the order: 0 means that
            // Died was raised first. The text in the log thus checks the sequence as well as the
            // event.
            _log.push_back(_death.PlayCount() == 0 ? "Died before death feedback"
                                                   : "Died after death feedback");
        });
        return actor;
    }

    // Declared first because the initialisers below create their objects in it.
    Platform::Testing::TestWorld _world;
    FeedbackSet& _damaged = MakeFeedback(_world, "Damaged");
    FeedbackSet& _death = MakeFeedback(_world, "Death");
    FeedbackSet& _healed = MakeFeedback(_world, "Healed");
    Platform::HealthBar& _bar = _world.CreateWith<Platform::HealthBar>("Bar");
    std::vector<std::string> _log;
};

// One row of the damage table: the actor's state, the hit, and the expected result. landed is the
// return value of TakeDamage, events the exact log, and the last two how often each feedback
// plays.
struct HitCase {
    const char* name;
    float health;  // before the hit (maximum 5)
    bool mercy;
    bool invulnerable;
    float amount;
    bool landed;
    float healthAfter;
    std::vector<std::string> events;
    int damagedPlays;
    int deathPlays;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because DamageableTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class HitCases : public DamageableTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitCases, TakeDamage) {
    const HitCase& c = GetParam();
    Damageable& actor = MakeRecordedActor(5.0f, c.mercy);
    // Sets the starting health silently, so the log and the play counts below belong to the hit
    // alone. Starting at 0 gives a dead actor without a Died event.
    actor.OverrideHealth(c.health);
    actor.SetInvulnerable(c.invulnerable);

    EXPECT_EQ(actor.TakeDamage(c.amount), c.landed);
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), c.healthAfter);
    EXPECT_EQ(actor.IsAlive(), c.healthAfter > 0.0f);
    EXPECT_EQ(_log, c.events);
    EXPECT_EQ(_damaged.PlayCount(), c.damagedPlays);
    EXPECT_EQ(_death.PlayCount(), c.deathPlays);
    // The bar is checked just for hits that landed, as a refused one need not refresh it. The
    // maximum stays 5 even when a negative amount lifts the health to 8.
    if (c.landed) {
        EXPECT_FLOAT_EQ(_bar.Value(), c.healthAfter);
        EXPECT_FLOAT_EQ(_bar.Max(), 5.0f);
        EXPECT_TRUE(_bar.IsShown());
    }
}

// A lethal hit also raises Damaged, and does so before Died. Which feedback plays is a separate
// matter: the table expects the death feedback in place of the damaged one.
const std::vector<std::string> HIT{"Damaged"};
const std::vector<std::string> KILL{"Damaged", "Died before death feedback"};

// Two rows to trace: 5 - (-3) = 8, so damage does not cap at the maximum, and with mercy 3 - 10
// ends at 1 instead of 0 and counts as an ordinary hit. The function at the end turns the row
// names into test names, which may not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, HitCases,
    ::testing::Values(HitCase{"ordinary", 5, false, false, 2, true, 3, HIT, 1, 0},
                      HitCase{"zero still lands", 5, false, false, 0, true, 5, HIT, 1, 0},
                      HitCase{"negative heals past the maximum", 5, false, false, -3, true, 8, HIT, 1, 0},
                      HitCase{"lethal", 2, false, false, 3, true, 0, KILL, 0, 1},
                      HitCase{"exactly lethal", 2, false, false, 2, true, 0, KILL, 0, 1},
                      HitCase{"mercy", 3, true, false, 10, true, 1, HIT, 1, 0},
                      HitCase{"dead refuses", 0, false, false, 1, false, 0, {}, 0, 0},
                      HitCase{"invulnerable refuses", 5, false, true, 1, false, 5, {}, 0, 0}),
    [](const ::testing::TestParamInfo<HitCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST_F(DamageableTest, MercyIsGrantedOnceThenTheNextLethalHitKills) {
    Damageable& actor = MakeRecordedActor(5.0f, true);
    actor.OverrideHealth(3.0f);
    EXPECT_TRUE(actor.TakeDamage(10.0f));
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 1.0f);
    // Brings the health from 1 back to 5. The next hit of 10 still kills, so healing does not
    // renew the mercy.
    actor.Heal(4.0f);
    EXPECT_TRUE(actor.TakeDamage(10.0f));
    EXPECT_FALSE(actor.IsAlive());
    EXPECT_EQ(_log, (std::vector<std::string>{"Damaged", "Damaged", "Died before death feedback"}));
}

TEST_F(DamageableTest, FeedbackOrderOfAHitAndOfADeath) {
    Damageable& actor = MakeRecordedActor(5.0f);
    actor.TakeDamage(1.0f);
    EXPECT_EQ(
        _damaged.RecentCommands(),
        (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Reset, FeedbackCommand::Play}));
    actor.TakeDamage(10.0f);
    // A lethal hit resets and stops the damaged feedback without playing it. The first hit has
    // already left three commands in the list, so going back two from the end stays within it.
    const auto afterDeath = _damaged.RecentCommands();
    EXPECT_EQ(std::vector<FeedbackCommand>(afterDeath.end() - 2, afterDeath.end()),
              (std::vector<FeedbackCommand>{FeedbackCommand::Reset, FeedbackCommand::Stop}));
    EXPECT_EQ(_death.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Reset, FeedbackCommand::Play}));
    EXPECT_FALSE(actor.TakeDamage(1.0f));
    EXPECT_EQ(_death.PlayCount(), 1);  // Died is raised once
}

TEST_F(DamageableTest, HealIsCappedShowsTheTrueHealthAndWorksOnTheDead) {
    Damageable& actor = MakeRecordedActor(5.0f);
    actor.modifyVisualHealth = true;
    // A curve that differs from a straight line at 0.4, so a bar fed by it can be told from one
    // showing the plain health: 4 against 2.
    actor.healthVisualCurve = Platform::AnimationCurve({{0.0f, 0.0f}, {0.4f, 0.8f}, {1.0f, 1.0f}});
    actor.TakeDamage(3.0f);  // 2 of 5: the bar shows the curve's 0.8 of 5
    EXPECT_FLOAT_EQ(_bar.Value(), 4.0f);
    actor.Heal(100.0f);
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 5.0f);
    EXPECT_FLOAT_EQ(_bar.Value(), 5.0f);
    EXPECT_EQ(_healed.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Play}));

    actor.TakeDamage(10.0f);
    // Drops the events of the killing hit, so an empty log afterwards speaks for the heal alone.
    _log.clear();
    actor.Heal(2.0f);
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 2.0f);  // the number changes, the death stays handled
    EXPECT_TRUE(_log.empty());
}

TEST_F(DamageableTest, OverrideIsUncappedSilentAndShowsTheTrueHealth) {
    Damageable& actor = MakeRecordedActor(10.0f);
    actor.modifyVisualHealth = true;
    // A curve that is 1 everywhere would show a full bar of 10 whatever the health, so the 3.5
    // read below proves that the override goes round it.
    actor.healthVisualCurve = Platform::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}});
    actor.OverrideHealth(3.5f);
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 3.5f);
    EXPECT_FLOAT_EQ(_bar.Value(), 3.5f);
    actor.OverrideHealth(25.0f);
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 25.0f);
    EXPECT_TRUE(_log.empty());
    EXPECT_EQ(_healed.PlayCount(), 0);
}

TEST_F(DamageableTest, InvokeDeathCallbackOnlyRaisesDied) {
    Damageable& actor = MakeRecordedActor(5.0f);
    actor.InvokeDeathCallback();
    // The wording follows from the death feedback not having played at all; the health also stays
    // at 5, so the callback kills nothing.
    EXPECT_EQ(_log, (std::vector<std::string>{"Died before death feedback"}));
    EXPECT_FLOAT_EQ(actor.CurrentHealth(), 5.0f);
    EXPECT_EQ(_death.PlayCount(), 0);
}

TEST_F(DamageableTest, ASecondHealCompletesTheFirstHealthBarPunch) {
    Damageable& actor = MakeRecordedActor(5.0f);
    // A scale other than 1 makes the check at the end meaningful: the punches must return to the
    // bar's own size, not to a default.
    _bar.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    // Leaves room for both heals, from 1 to 2 and then to 3 of 5.
    actor.OverrideHealth(1.0f);
    actor.Heal(1.0f);
    _world.Step(2);  // the first punch is mid-swing
    ASSERT_NE(_bar.transform().localScale(), (Vector3{2.0f, 2.0f, 2.0f}));
    // Starts while the scale is still displaced. If the second punch took that displaced scale as
    // its resting size, the bar would not settle at 2 again.
    actor.Heal(1.0f);
    _world.Step(12);  // both punches are over
    EXPECT_EQ(_bar.transform().localScale(), (Vector3{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(Platform::Tween::ActiveCount(), 0u);
}

TEST_F(DamageableTest, EnemiesTakeBerserkDamageOthersThePlainAmount) {
    PlayerRig rig(_world, Game::GameData::AbilityType::Bite);
    rig.player->maxRage = 10;
    // One attack adds 6 rage, which reaches the threshold of 6 without filling the maximum of 10,
    // so a single tap is enough to go berserk.
    rig.player->berserkThreshold = 6;
    rig.player->ragePerAttack = 6;
    rig.player->berserkDamageMultiplier = 3.0f;
    TestEnemy& enemy = MakeActor(_world, "Enemy", {20.0f, 0.0f, 0.0f}, 10.0f);
    Damageable& zombie = MakeActor<Damageable>(_world, "Zombie", {-20.0f, 0.0f, 0.0f}, 10.0f, 10);
    EXPECT_TRUE(enemy.IsEnemy());
    EXPECT_EQ(enemy.CachedPlayer(), rig.player);
    EXPECT_FALSE(zombie.IsEnemy());

    _world.Step();  // the player starts listening for taps
    _world.Tap();
    _world.Step(3);  // the tap's bite misses but still fills the rage to the threshold
    ASSERT_TRUE(rig.player->IsBerserking());
    // The multiplier of 3 applies to the enemy alone: 10 - 2 × 3 = 4, while the zombie and the
    // player lose the plain 2.
    enemy.TakeDamage(2.0f);
    zombie.TakeDamage(2.0f);
    rig.player->TakeDamage(2.0f);
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 4.0f);
    EXPECT_FLOAT_EQ(zombie.CurrentHealth(), 8.0f);
    EXPECT_FLOAT_EQ(rig.player->CurrentHealth(), 3.0f);
}

TEST(EnemyCreationTest, AnEnemyLoadedBeforeThePlayerStillFindsIt) {
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(R"({"objects": [
        {"name": "Enemy", "components": [{"type": "TestEnemy"}]},
        {"name": "Player", "components": [{"type": "PlayerCharacter"}]}]})");
    auto* enemy = Platform::GameObject::Find("Enemy")->GetComponent<TestEnemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsEnemy());
    EXPECT_EQ(enemy->CachedPlayer(), Platform::FindObjectOfType<Game::PlayerCharacter>());
    // Without this the comparison above would also pass if both sides were null.
    EXPECT_NE(enemy->CachedPlayer(), nullptr);
}

// --- Knockback -------------------------------------------------------------------------------

class KnockbackTest : public ::testing::Test {
protected:
    // A fresh world per test, stepped at 60 frames per second, so a quarter-second push takes
    // about 15 frames.
    Platform::Testing::TestWorld _world;
};

// A push of 8 units per second for 0.25 s covers 2 units. The result has to be the same whether
// the actor has a CharacterController or is moved through its transform.
TEST_F(KnockbackTest, PushesTwoUnitsOverAQuarterSecondWithAndWithoutAMover) {
    for (const bool withMover : {false, true}) {
        // The second actor stands 5 units along z from the first, which is still in the world, so
        // the two cannot get in each other's way.
        Platform::GameObject& object =
            _world.Create(withMover ? "WithMover" : "Plain", {0.0f, 0.0f, withMover ? 5.0f : 0.0f});
        if (withMover) object.AddComponent<Platform::CharacterController>().SetCenter({0.0f, 1.0f, 0.0f});
        Damageable& actor = object.AddComponent<Damageable>();
        const Vector3 start = object.transform().position();
        _world.Step();  // knockbacks start inside a frame, as in play

        actor.Knockback({8.0f, 0.0f, 0.0f});
        EXPECT_TRUE(actor.KnockbackActive());
        // 14 frames are about 0.233 s, so the push is still going; the two steps that follow take
        // it past 0.25 s.
        _world.Step(14);
        EXPECT_TRUE(actor.KnockbackActive());
        EXPECT_LT(object.transform().position().x - start.x, 2.0f);
        _world.Step(2);
        EXPECT_FALSE(actor.KnockbackActive()) << (withMover ? "mover" : "plain");
        EXPECT_NEAR(object.transform().position().x - start.x, 2.0f, 1e-3f)
            << (withMover ? "mover" : "plain");
        EXPECT_NEAR(object.transform().position().z, start.z, 1e-4f);
    }
}

TEST_F(KnockbackTest, StopsAtTheLastFreeStepBeforeABlockingWallAndCanMoveAgain) {
    Platform::GameObject& object = _world.Create("Actor");
    Damageable& actor = object.AddComponent<Damageable>();
    actor.knockbackBlockingLayer = 1 << WALL_LAYER;
    MakeWall(_world, {1.5f, 0.0f, 0.0f}, {0.2f, 4.0f, 4.0f}, WALL_LAYER);  // face at x = 1.4
    _world.Step();

    actor.Knockback({8.0f, 0.0f, 0.0f});  // 8/60 per frame
    _world.Step(20);
    EXPECT_FALSE(actor.KnockbackActive());
    // Steps of 8/60, about 0.133, reach 1.333 after ten frames, and the eleventh would cross the
    // face at 1.4. The actor therefore rests less than one step in front of the wall.
    const float stoppedAt = object.transform().position().x;
    EXPECT_LT(stoppedAt, 1.4f);
    EXPECT_GT(stoppedAt, 1.4f - 8.0f / 60.0f - 1e-4f);

    // Pushing away from the wall must cover the full 2 units, which shows that having been blocked
    // leaves nothing behind that hinders the next push.
    actor.Knockback({-8.0f, 0.0f, 0.0f});
    _world.Step(20);
    EXPECT_NEAR(object.transform().position().x, stoppedAt - 2.0f, 1e-3f);
}

TEST_F(KnockbackTest, AMoverRemovedMidwayLeavesThePushToTheTransform) {
    Platform::GameObject& object = _world.Create("Zombie");
    auto& mover = object.AddComponent<Platform::CharacterController>();
    mover.SetCenter({0.0f, 1.0f, 0.0f});
    Damageable& actor = object.AddComponent<Damageable>();
    _world.Step();
    actor.Knockback({0.0f, 0.0f, 8.0f});
    // Five frames go through the mover and the rest through the transform. Together they must
    // still add up to 2 units, with no part of the push lost or applied twice at the change.
    _world.Step(5);
    Platform::Destroy(mover);  // a zombie's death removes its mover
    _world.Step(12);
    EXPECT_FALSE(actor.KnockbackActive());
    EXPECT_NEAR(object.transform().position().z, 2.0f, 1e-3f);
}

TEST_F(KnockbackTest, WallsOffTheBlockingLayerAndDisabledKnockbackDoNotStopOrStart) {
    Platform::GameObject& object = _world.Create("Actor");
    Damageable& actor = object.AddComponent<Damageable>();
    actor.knockbackBlockingLayer = 1 << WALL_LAYER;
    // The wall stands at x = 1, in the middle of the 2-unit path, so reaching 2 means the actor
    // went through it.
    MakeWall(_world, {1.0f, 0.0f, 0.0f}, {0.2f, 4.0f, 4.0f}, DEFAULT_LAYER);  // not blocking
    _world.Step();
    actor.Knockback({8.0f, 0.0f, 0.0f});
    _world.Step(16);
    EXPECT_NEAR(object.transform().position().x, 2.0f, 1e-3f);

    // Checked when a knockback is asked for: the call starts nothing, and the position is still 2
    // after another 16 frames.
    actor.canReceiveKnockback = false;
    actor.Knockback({8.0f, 0.0f, 0.0f});
    EXPECT_FALSE(actor.KnockbackActive());
    _world.Step(16);
    EXPECT_NEAR(object.transform().position().x, 2.0f, 1e-3f);
}

}  // namespace
