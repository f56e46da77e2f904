/*
 * Checks how an enemy chooses a threat and what it then does about it: hit, shoot, chase, walk, or
 * stand stunned. The fixture puts one enemy at the origin, and each test switches on the
 * behaviours it needs, places threats by angle and distance, then steps the world and reads
 * health, cooldowns, body velocity and live projectiles. Damage, healing and the zombie registry
 * need a player, so the last test builds its own world with a player rig. Many figures use the
 * effective distance e, the distance less the threat's extra hit range, and a frame of 1/60 s.
 */
#include "game/enemies/enemy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "game/enemies/enemy_animations.hpp"
#include "game/enemies/shooter_animator.hpp"
#include "platform/core/time.hpp"
#include "platform/presentation/tween_animation.hpp"
#include "platform/scene/templates.hpp"
#include "tests/game/enemies/horde_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::Damageable;
using Game::Enemy;
using Platform::Vector3;

// The angle turns from +z toward +x: 0 gives (0, 0, distance) and 90 gives (distance, 0, 0), to
// the right of an enemy facing +z.
Vector3 AtAngle(float degrees, float distance) {
    const float r = degrees * Platform::Math::DEG_TO_RAD;
    return {std::sin(r) * distance, 0.0f, std::cos(r) * distance};
}

// An enemy at the origin facing +z; threats are plain actors on the leader (8) and zombie (10)
// layers with an `ExtraHitRange` of 1 unless a test says otherwise. No combat limiter unless a
// test adds one.
class EnemyTest : public ::testing::Test {
protected:
    // MakeActor syncs physics, so the next step can already find the threat. Its health of 100
    // lets a test read the damage as a plain difference.
    Damageable& Threat(const std::string& name, const Vector3& position, int layer = ZOMBIE_LAYER,
                       float extraHitRange = 1.0f) {
        Damageable& threat = MakeActor<Damageable>(_world, name, position, 100.0f, layer);
        threat.extraHitRange = extraHitRange;
        return threat;
    }

    // A projectile template (a bare flying trigger) for shooters.
    Game::Projectile& ShotTemplate() {
        // The template must not count as a live projectile, since tests expect an empty list of
        // projectiles after making it.
        Platform::GameObject& shot = Platform::Templates::Create("Shot");
        shot.SetLayer(PROJECTILE_LAYER);
        // Without gravity the shot keeps the direction it was fired in.
        shot.AddComponent<Platform::Rigidbody>().SetUseGravity(false);
        shot.AddComponent<Platform::SphereCollider>().SetIsTrigger(true);
        Game::Projectile& projectile = shot.AddComponent<Game::Projectile>();
        projectile.speed = 5.0f;
        // Three seconds outlast the 100 frames (1.67 s) in which shots are counted. A shot that
        // ran out of time there could hide a new one in the count.
        projectile.duration = 3.0f;
        return projectile;
    }

    // The order matters: the enemy is made in the world, and the reference below is taken from the
    // finished parts.
    Platform::Testing::TestWorld _world;
    EnemyParts _parts = MakeEnemy(_world, "Enemy", {0.0f, 0.0f, 0.0f});
    Enemy& _enemy = *_parts.enemy;
};

// --- Threat search ---------------------------------------------------------------------------

TEST_F(EnemyTest, SearchesItsPriorityLayersFirstWithTheRadiusOfItsMainBehaviour) {
    // The two ranges differ so that a leader between them reveals which one the search used.
    _enemy.chaseRange = 5.0f;
    _enemy.shootRange = 9.0f;
    Damageable& zombie = Threat("Zombie", AtAngle(0.0f, 3.0f));
    _world.Step();
    EXPECT_EQ(_enemy.HighestThreat(), &zombie);  // no leader in reach: the ordinary layers

    Damageable& leader = Threat("Leader", AtAngle(120.0f, 4.0f), PLAYER_LAYER);
    _world.Step();
    EXPECT_EQ(_enemy.HighestThreat(), &leader);  // worse angle, but a priority layer

    leader.transform().SetPosition(AtAngle(120.0f, 7.0f));  // beyond chaseRange, inside shootRange
    Platform::Physics::SyncTransforms();
    _world.Step();
    EXPECT_EQ(_enemy.HighestThreat(), &zombie);
    // Being a shooter changes the search radius from 5 to 9, so the leader at 7 comes into reach.
    _enemy.shooter = true;
    _world.Step();
    EXPECT_EQ(_enemy.HighestThreat(), &leader);

    // Half of 306 is 153 degrees, and 180 lies beyond it. With the other leader moved out to 20
    // units, no priority candidate is left and the search falls back to the zombie.
    Threat("Behind", AtAngle(180.0f, 1.0f), PLAYER_LAYER);  // outside the 306 degree cone
    leader.transform().SetPosition(AtAngle(120.0f, 20.0f));
    Platform::Physics::SyncTransforms();
    _world.Step();
    EXPECT_EQ(_enemy.HighestThreat(), &zombie);
}

// One row of the hit table: the hit lands when max(0, distance - extraHitRange) < hitRange.
struct RangeCase {
    float distance;
    float extraHitRange;
    float hitRange;
    bool hits;
};

// GoogleTest finds this by argument-dependent lookup to describe a failing row, so it has to stay
// in the same namespace as RangeCase.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "distance " << c.distance << ", extra " << c.extraHitRange << ", hitRange " << c.hitRange;
}

// Each row runs as a test of its own, with a fresh world and enemy, so no cooldown carries over
// from one row to the next.
class HitRanges : public EnemyTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HitRanges, AreStrictAndTakeOffTheThreatsExtraHitRange) {
    const RangeCase& c = GetParam();
    _enemy.hitter = true;
    _enemy.hitDamage = 3;
    _enemy.hitRange = c.hitRange;
    _enemy.hitCooldown = 1.0f;
    // Larger than the distances in the table, so the threat is found in each row and the hit range
    // alone decides.
    _enemy.chaseRange = 10.0f;
    Damageable& threat = Threat("Zombie", AtAngle(0.0f, c.distance), ZOMBIE_LAYER, c.extraHitRange);
    _world.Step();
    EXPECT_FLOAT_EQ(threat.CurrentHealth(), c.hits ? 97.0f : 100.0f);
    if (c.hits) {
        // The full second is still there after the step, so the hit sets the cooldown after that
        // frame's countdown.
        EXPECT_FLOAT_EQ(_enemy.HitCooldownRemaining(), 1.0f);
    }
}

// The second row is exact in binary, 2.5 - 1 = 1.5, so it really tests the boundary. In the last
// two rows 0.8 - 1 = -0.2 becomes 0; without that clamp the final row would hit, since -0.2 < 0.
INSTANTIATE_TEST_SUITE_P(Table, HitRanges,
                         ::testing::Values(RangeCase{2.0f, 1.0f, 1.5f, true},   // e = 1
                                           RangeCase{2.5f, 1.0f, 1.5f, false},  // e = 1.5, not < 1.5
                                           RangeCase{2.4f, 0.0f, 2.5f, true},
                                           RangeCase{0.8f, 1.0f, 0.01f, true},    // e clamps to 0
                                           RangeCase{0.8f, 1.0f, 0.0f, false}));  // 0 < 0 fails

// --- Attack branches -------------------------------------------------------------------------

TEST_F(EnemyTest, AHitterInRangeWhoseHitCoolsDownNeitherShootsNorWalks) {
    Platform::Animator& animator = _parts.object->AddComponent<Platform::Animator>();
    Game::ShooterAnimator& shooterAnimator = _parts.object->AddComponent<Game::ShooterAnimator>();
    shooterAnimator.myAnimator = Platform::Ref<Platform::Animator>(animator);
    _enemy.shooterAnimator = Platform::Ref<Game::ShooterAnimator>(shooterAnimator);
    _enemy.hitter = _enemy.shooter = _enemy.walker = true;
    _enemy.hitRange = 2.0f;
    // Five seconds outlast the 61 frames that follow, so a second hit cannot fall due while the
    // other branches are watched.
    _enemy.hitCooldown = 5.0f;
    _enemy.hitDamage = 1;
    _enemy.shootRange = 8.0f;
    _enemy.shootCooldown = 0.5f;
    _enemy.projectileTemplate = Platform::Ref<Game::Projectile>(ShotTemplate());
    _enemy.walkCooldown = 0.5f;
    _enemy.walkSpeed = 1000.0f;
    Damageable& threat = Threat("Zombie", AtAngle(0.0f, 2.0f));  // e = 1 < hitRange

    _world.Step();
    EXPECT_FLOAT_EQ(threat.CurrentHealth(), 99.0f);
    _world.Step(60);
    EXPECT_FLOAT_EQ(threat.CurrentHealth(), 99.0f);  // cooling down: nothing else happens either
    EXPECT_TRUE(Platform::FindObjectsOfType<Game::Projectile>().empty());
    EXPECT_FALSE(animator.GetBool("Aware of Player"));
    // After 61 frames an untouched time stands near -1.02. A reset to 0.5 at some point would have
    // left it at -0.5 or higher, so -0.9 tells the two apart.
    EXPECT_LT(_enemy.WalkCooldownRemaining(), -0.9f);  // never reset: the walker branch never ran
    EXPECT_LT(_enemy.ShootCooldownRemaining(), -0.9f);

    // Now e = 5 - 1 = 4, beyond the hit range of 2 but inside the shooting range of 8.
    threat.transform().SetPosition(AtAngle(0.0f, 5.0f));  // out of hit range: the shooter branch
    Platform::Physics::SyncTransforms();
    _world.Step();
    EXPECT_TRUE(animator.GetBool("Aware of Player"));
    EXPECT_EQ(animator.TriggerCount("Fire Weapon"), 1);
    EXPECT_EQ(Platform::FindObjectsOfType<Game::Projectile>().size(), 1u);
    // The shot was long overdue, so it goes off in the first frame of this branch and starts its
    // full cooldown.
    EXPECT_FLOAT_EQ(_enemy.ShootCooldownRemaining(), 0.5f);
}

TEST_F(EnemyTest, AShooterTurnsAndFiresFromItsMuzzleOnlyWhenTheLimiterAllows) {
    Game::Level::CombatLimiter& limiter = MakeLimiter(_world);
    // Equal minimum and maximum leave no spread in the limiter's times, so the shots can be
    // predicted.
    limiter.minCombatEntryInterval = limiter.maxCombatEntryInterval = 0.25f;
    limiter.minCombatCooldownTime = limiter.maxCombatCooldownTime = 1.0f;
    limiter.maxActiveCombatValue = 1;
    _parts.combatant->Start();  // find the limiter made after it

    Platform::GameObject& muzzle = _world.Create("Muzzle");
    // As a child of the enemy the muzzle turns with it, so its offset of 1.2 up and 0.6 forward
    // stays in front.
    muzzle.transform().SetParent(&_parts.object->transform(), false);
    muzzle.transform().SetLocalPosition({0.0f, 1.2f, 0.6f});
    Platform::TweenAnimation& recoil = muzzle.AddComponent<Platform::TweenAnimation>();
    recoil.animation = Platform::TweenAnimationType::PunchPosition;
    recoil.value = {0.0f, 0.0f, -0.2f};
    _enemy.shooter = true;
    _enemy.shootRange = 10.0f;
    // Far shorter than the limiter's 1 s, so the limiter and not the weapon sets the pace.
    _enemy.shootCooldown = 0.1f;
    _enemy.projectileOrigin = Platform::Ref<Platform::GameObject>(muzzle);
    _enemy.shootTween = Platform::Ref<Platform::TweenAnimation>(recoil);
    _enemy.projectileTemplate = Platform::Ref<Game::Projectile>(ShotTemplate());
    // At 12 degrees a frame the turn takes 90 / 12 = 7.5, so 8 frames. The entry gap of 0.25 s is
    // 15 frames, so the enemy faces the threat before its first shot.
    Threat("Zombie", {6.0f, 0.0f, 0.0f});  // 90 degrees to the right

    _world.Step();  // turns by at most 720 deg/s × 1/60 s = 12 degrees; the gap has not passed
    EXPECT_NEAR(_parts.object->transform().eulerAngles().y, 12.0f, 1e-3f);
    EXPECT_TRUE(Platform::FindObjectsOfType<Game::Projectile>().empty());
    EXPECT_LE(_enemy.ShootCooldownRemaining(), 0.0f);  // refused: it tries again next frame

    std::vector<double> shots;
    // 100 frames are 1.67 s. The first shot comes about 0.25 s in and the second about a second
    // later; a third would fall after the loop.
    for (int frame = 0; frame < 100; ++frame) {
        const std::size_t before = Platform::FindObjectsOfType<Game::Projectile>().size();
        _world.Step();
        if (Platform::FindObjectsOfType<Game::Projectile>().size() > before)
            shots.push_back(Platform::Time::timeAsDouble());
    }
    ASSERT_EQ(shots.size(), 2u);  // one per engagement of the single budget unit
    // The limiter's cooldown plus one frame, give or take a frame: gaps of 60 to 62 frames pass.
    EXPECT_NEAR(shots[1] - shots[0], 1.0 + 1.0 / 60.0, 1.0 / 60.0 + 1e-6);
    // The recoil restarts once for each shot and not for refused attempts.
    EXPECT_EQ(recoil.RestartCount(), 2);
    EXPECT_NEAR(_parts.object->transform().eulerAngles().y, 90.0f, 1e-3f);

    const Game::Projectile* shot = Platform::FindObjectsOfType<Game::Projectile>().front();
    EXPECT_NEAR(glm::dot(shot->transform().forward(), Platform::Math::RIGHT), 1.0f, 1e-4f);
}

TEST_F(EnemyTest, AHitStunsItWhileItsOtherTimesKeepRunningDown) {
    _enemy.hitter = true;
    _enemy.hitRange = 3.0f;
    // Half the stun time, so the hit is ready again long before the stun ends.
    _enemy.hitCooldown = 0.25f;
    _enemy.hitDamage = 1;
    _enemy.stunCooldown = 0.5f;
    _enemy.chaseRange = 5.0f;
    Damageable& threat = Threat("Zombie", AtAngle(0.0f, 2.0f));
    _world.Step();
    ASSERT_FLOAT_EQ(threat.CurrentHealth(), 99.0f);

    _enemy.TakeDamage(1.0f);
    EXPECT_FLOAT_EQ(_enemy.StunCooldownRemaining(), 0.5f);
    // A speed given from outside, to show that the stunned enemy's update clears it.
    _parts.body->SetVelocity({3.0f, 0.0f, 0.0f});
    _world.Step();
    EXPECT_EQ(_parts.body->velocity(), Platform::Math::ZERO);  // stands still
    // 29 frames since the damage are 0.483 s: the hit has been ready since 0.25 s, but the stun of
    // 0.5 s still holds it back.
    _world.Step(28);
    EXPECT_FLOAT_EQ(threat.CurrentHealth(), 99.0f);
    EXPECT_LT(_enemy.HitCooldownRemaining(), 0.0f);
    // 31 frames are 0.517 s. Only one hit fits in, as landing it starts another 0.25 s of
    // cooldown.
    _world.Step(2);  // the stun has run out: the ready hit lands at once
    EXPECT_FLOAT_EQ(threat.CurrentHealth(), 98.0f);
}

TEST_F(EnemyTest, AChaserRunsAtChaseSpeedTimesTheFrameTimeAndStopsWhenItStopsChasing) {
    _enemy.chaser = true;
    _enemy.chaseRange = 8.0f;
    _enemy.chaseSpeed = 120.0f;
    // With e = 5 the threat is farther than this distance, which a chase requires.
    _enemy.chaseMinDistance = 1.0f;
    Damageable& threat = Threat("Zombie", AtAngle(0.0f, 6.0f));  // e = 5
    _world.Step();
    EXPECT_NEAR(Platform::Math::Magnitude(_parts.body->velocity()), 2.0f, 1e-4f);  // 120 × 1/60
    EXPECT_NEAR(_parts.body->velocity().z, 2.0f, 1e-4f);
    // One second at 2 units/s brings it to z = 2. The threat is then still 4 units off (e = 3), so
    // the chase has not stopped by itself.
    _world.StepSeconds(1.0);
    EXPECT_NEAR(_parts.object->transform().position().z, 2.0f, 0.1f);

    threat.transform().SetPosition(AtAngle(0.0f, 30.0f));  // out of reach: no chase
    Platform::Physics::SyncTransforms();
    _world.Step();
    EXPECT_EQ(_parts.body->velocity(), Platform::Math::ZERO);

    // A threat has to be within 8 units to be found and farther than 9 to be chased, and no
    // distance is both.
    _enemy.chaseMinDistance = 9.0f;  // at least chaseRange: never chases
    threat.transform().SetPosition(AtAngle(0.0f, 6.0f));
    Platform::Physics::SyncTransforms();
    _world.Step(5);
    EXPECT_EQ(_parts.body->velocity(), Platform::Math::ZERO);
}

TEST_F(EnemyTest, AWalkerPushesForwardNowAndThenAndResetsItsTimeEvenWhenKnockedBack) {
    _enemy.walker = true;
    _enemy.walkSpeed = 60000.0f;
    _enemy.walkCooldown = 0.5f;
    _enemy.chaseRange = 10.0f;  // the search radius of a non-shooter
    Threat("Zombie", AtAngle(0.0f, 9.0f));
    _world.Step();
    // The walk time starts out ready, so the first frame pushes and sets the full cooldown.
    EXPECT_FLOAT_EQ(_enemy.WalkCooldownRemaining(), 0.5f);
    // 29 further frames leave 0.5 - 29/60 = 0.017 s, so the second push is not yet due and the
    // distance comes from one push.
    _world.Step(29);
    const float afterOnePush = _parts.object->transform().position().z;
    EXPECT_GT(afterOnePush, 0.1f);
    EXPECT_EQ(_parts.body->velocity(), Platform::Math::ZERO);  // the push lasted until the next update

    // Hold it with a knockback (of no force) in the frame its next push is due.
    ASSERT_TRUE(_world.StepUntil([&] { return _enemy.WalkCooldownRemaining() <= 1.0f / 60.0f; }, 60));
    // A knockback without force puts the enemy in the knocked-back state but does not move it, so
    // a change of position could come only from a push.
    _enemy.Knockback(Platform::Math::ZERO);
    const float before = _parts.object->transform().position().z;
    _world.Step();
    EXPECT_TRUE(_enemy.KnockbackActive());
    EXPECT_FLOAT_EQ(_enemy.WalkCooldownRemaining(), 0.5f);  // reset without a push
    // The reset left 0.5 s and ten frames use up 0.17 s, so no later push is due. The skipped push
    // is lost, not made up for.
    _world.Step(10);
    EXPECT_NEAR(_parts.object->transform().position().z, before, 1e-4f);
}

TEST_F(EnemyTest, ReportsItsBodysSquaredSpeedToItsAnimator) {
    Platform::Animator& animator = _parts.object->AddComponent<Platform::Animator>();
    Game::EnemyAnimations& animations = _parts.object->AddComponent<Game::EnemyAnimations>();
    animations.animator = Platform::Ref<Platform::Animator>(animator);
    animations.myBody = Platform::Ref<Platform::Rigidbody>(_parts.body);
    _enemy.chaser = true;
    _enemy.chaseRange = 8.0f;
    _enemy.chaseSpeed = 180.0f;  // 3 units/s at 1/60 s
    Threat("Zombie", AtAngle(0.0f, 6.0f));
    // A few frames let the speed pass from the enemy to its body and on to the animator, whichever
    // component updates first. The expected value is 3² = 9.
    _world.Step(3);
    EXPECT_NEAR(animator.GetFloat("Moving"), 9.0f, 1e-3f);
}

// --- Health and the player -------------------------------------------------------------------

TEST(EnemyHealthTest, TakesBerserkDamageHealsThePlayerOnDeathAndKeepsAZombieRegistry) {
    Platform::Testing::TestWorld world;
    PlayerRig rig(world, Game::GameData::AbilityType::Bite);
    // One attack gives 6 rage, which reaches the threshold of 6 and stays under the maximum of 10,
    // so a single tap is enough to go berserk.
    rig.player->maxRage = 10;
    rig.player->berserkThreshold = 6;
    rig.player->ragePerAttack = 6;
    rig.player->berserkDamageMultiplier = 3.0f;
    // Keeps the player from attacking by itself, so the rage comes from the tap.
    rig.player->aggroRadius = 0.0f;
    EnemyParts boosted = MakeEnemy(world, "Boosted", {20.0f, 0.0f, 0.0f}, 10.0f);
    boosted.enemy->playerHealthBoostOnKill = 2.0f;
    EnemyParts plain = MakeEnemy(world, "Plain", {-20.0f, 0.0f, 0.0f}, 10.0f);
    ZombieParts zombie = MakeZombie(world, "Zombie", {0.0f, 0.0f, -20.0f});

    // The player's Start runs in this frame, so the tap meets a player that is set up.
    world.Step();
    world.Tap();
    world.Step(62);  // berserk from the tap's rage; the zombie's start invulnerability is over
    ASSERT_TRUE(rig.player->IsBerserking());
    boosted.enemy->TakeDamage(2.0f);
    zombie.zombie->TakeDamage(2.0f);
    // The enemy takes 2 × 3 = 6 of its 10 health. The zombie takes the plain 2 of its 5, so the
    // multiplier does not apply to it.
    EXPECT_FLOAT_EQ(boosted.enemy->CurrentHealth(), 4.0f);
    EXPECT_FLOAT_EQ(zombie.zombie->CurrentHealth(), 3.0f);

    rig.player->OverrideHealth(1.0f);
    // 5 × 3 = 15 kills it from 4 health, and its boost lifts the player from 1 to 3.
    boosted.enemy->TakeDamage(5.0f);
    EXPECT_FALSE(boosted.enemy->IsAlive());
    EXPECT_FLOAT_EQ(rig.player->CurrentHealth(), 3.0f);
    plain.enemy->TakeDamage(50.0f);
    EXPECT_FLOAT_EQ(rig.player->CurrentHealth(), 3.0f);  // a boost of 0 heals nobody

    // This enemy is already dead, so the checks below also show that validity hangs on the number
    // of attackers and not on life. No frame is stepped from here on.
    Game::Enemy& e = *plain.enemy;
    std::vector<ZombieParts> horde;
    for (int i = 0; i < 5; ++i)
        horde.push_back(
            MakeZombie(world, "Z" + std::to_string(i), {2.0f * static_cast<float>(i), 0.0f, 20.0f}));
    // Asked before each registration, it is valid with 0, 1, 2 and 3 attackers; the fourth fills
    // it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(e.IsValidZombieTarget());
        e.RegisterZombieAttack(*horde[static_cast<std::size_t>(i)].zombie);
    }
    e.RegisterZombieAttack(*horde[0].zombie);  // counted once
    EXPECT_EQ(e.ZombieAttackCount(), 4u);
    EXPECT_FALSE(e.IsValidZombieTarget());
    e.UnregisterZombieAttack(*horde[4].zombie);  // not registered: no change
    EXPECT_EQ(e.ZombieAttackCount(), 4u);
    // Dropping one of the four to three makes room again.
    e.UnregisterZombieAttack(*horde[1].zombie);
    EXPECT_TRUE(e.IsValidZombieTarget());
}

}  // namespace
