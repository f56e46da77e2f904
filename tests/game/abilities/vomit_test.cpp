/*
 * Follows the vomit ability from the thrown blob to the pool it leaves and the damage that pool
 * deals. The ability instantiates a blob from one template, the blob's contact with the ground
 * layer creates a pool from the other, and Initialize hands the pool its radius, duration, tick
 * rate and damage. Some tests run that whole chain, while others instantiate a pool directly to
 * control its frame length and surroundings. The last two go through taps on the player, one with
 * abilities set up in code and one with a scene built from named templates.
 */
#include "game/abilities/vomit.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/abilities/vomit_ability.hpp"
#include "game/abilities/vomit_pool.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/scene/templates.hpp"
#include "tests/game/abilities/ability_test_rig.hpp"
#include "tests/game/enemies/horde_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::Player::Abilities::Vomit;
using Game::Player::Abilities::VomitAbility;
using Game::Player::Abilities::VomitPool;
using Platform::Vector3;

// The blob and pool templates built in code: a falling trigger blob, and a pool with a graphics
// child.
struct VomitTemplates {
    // Builds the smallest objects the ability can work with. The blob's collider is a trigger
    // because its contacts arrive through OnTriggerEnter, and the pool gets a separate graphics
    // child because its look is scaled on that child.
    VomitTemplates() {
        Platform::GameObject& blob = Platform::Templates::Create("TestVomit");
        blob.SetLayer(14);
        blob.AddComponent<Platform::Rigidbody>();
        blob.AddComponent<Platform::SphereCollider>().SetRadius(0.25f);
        blob.GetComponent<Platform::SphereCollider>()->SetIsTrigger(true);
        vomit = &blob.AddComponent<Vomit>();

        Platform::GameObject& puddle = Platform::Templates::Create("TestVomitPool");
        pool = &puddle.AddComponent<VomitPool>();
        Platform::GameObject& graphics = Platform::Templates::CreateChild(puddle, "Graphics");
        pool->graphics = Platform::Ref<Platform::GameObject>(graphics);
    }

    // Both templates are needed: the ability throws the first, and the second is what the blob
    // turns into on the ground.
    void Equip(VomitAbility& ability) const {
        ability.vomitTemplate = Platform::Ref<Vomit>(vomit);
        ability.vomitPoolTemplate = Platform::Ref<VomitPool>(pool);
    }

    // Plain pointers to components of objects made through Platform::Templates; this struct does
    // not destroy them. Tests change settings through them before instantiating, so that the copy
    // starts with those settings.
    Vomit* vomit = nullptr;
    VomitPool* pool = nullptr;
};

class VomitTest : public AbilityTest {
protected:
    // A mass of 1 and a power of 300 give the blob 6 units per second, and the radius of 2 is what
    // the pool's graphics are later measured against.
    VomitTest() {
        _templates.Equip(_ability);
        _ability.power = 300.0f;
        _ability.angle = 45.0f;
        _ability.radius = 2.0f;
        _ability.duration = 3.0f;
        _ability.tickRate = 1.0f;
        _ability.damage = 1;
    }

    // Both lookups return null when no such object is in the world. The templates are not found by
    // them, which is why a null Pool() can mean that no pool has been made yet.
    Vomit* Blob() const { return Platform::FindObjectOfType<Vomit>(); }
    VomitPool* Pool() const { return Platform::FindObjectOfType<VomitPool>(); }

    VomitTemplates _templates;
    // The rig belongs to the base class and is already built when this reference is bound.
    VomitAbility& _ability = _rig.player->vomitAbility;
};

TEST_F(VomitTest, ThrowsABlobUpAndForwardThatBecomesAPoolOnTheGroundBelowIt) {
    MakeGround(_world);
    _rig.transform().SetRotation(Platform::Math::Euler(0.0f, 90.0f, 0.0f));  // facing +x
    const Platform::SequenceHandle throwing = Use(_ability);
    Vomit* blob = Blob();
    ASSERT_NE(blob, nullptr);
    EXPECT_TRUE(throwing.IsRunning());
    EXPECT_NEAR(blob->transform().position().y, 1.0f, 1e-5f);
    const Vector3 forward = blob->transform().forward();
    EXPECT_NEAR(forward.x, std::sqrt(0.5f), 1e-4f);  // pitched up by 45 degrees
    EXPECT_NEAR(forward.y, std::sqrt(0.5f), 1e-4f);
    _world.Step();
    EXPECT_FALSE(throwing.IsRunning());  // the sequence ends on the next frame

    // 300 × 0.02 s on a body of mass 1: 6 units/s along the pitched forward, then gravity.
    ASSERT_TRUE(_world.StepUntil([&] { return Pool() != nullptr; }, 120));
    const Vector3 at = Pool()->transform().position();
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    // At 45 degrees the 6 units per second split into about 4.24 forward and 4.24 up. The flight
    // from height 1 lasts roughly a second, hence about 4.2 units; the wide tolerance allows for
    // the blob's size and the step in which contact is noticed.
    EXPECT_NEAR(at.x, 4.2f, 0.6f);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    EXPECT_TRUE(Pool()->IsActive());
    // The radius goes into x and z while the height stays at 1.
    EXPECT_EQ(Pool()->graphics->transform().localScale(), (Vector3{2.0f, 1.0f, 2.0f}));
    // Destruction takes effect with a later step, so the blob may still be found in the frame its
    // pool appears.
    _world.Step();
    EXPECT_EQ(Blob(), nullptr);  // the blob is gone
}

TEST_F(VomitTest, TheBlobFliesThroughEverythingButTheGroundLayer) {
    Use(_ability);
    Vomit& blob = *Blob();
    for (int layer : {0, PLAYER_LAYER, ZOMBIE_LAYER, ENEMY_LAYER, WALL_LAYER}) {
        Platform::GameObject& other = _world.Create("Other");
        other.SetLayer(layer);
        // Calling the handler directly tests the layer check alone, without having to steer the
        // blob into each object.
        blob.OnTriggerEnter(other.AddComponent<Platform::BoxCollider>());
        EXPECT_FALSE(blob.gameObject().IsDestroyPending()) << "layer " << layer;
    }
    EXPECT_EQ(Pool(), nullptr);

    // Placed at height 7 so that a pool put at the contact's or the ground object's height would
    // differ from the expected 0.
    Platform::GameObject& ground = _world.Create("Ground", {0.0f, 7.0f, 0.0f});
    ground.SetLayer(GROUND_LAYER);
    Platform::BoxCollider& collider = ground.AddComponent<Platform::BoxCollider>();
    blob.OnTriggerEnter(collider);
    blob.OnTriggerEnter(collider);  // a second contact of that step makes no second pool
    EXPECT_TRUE(blob.gameObject().IsDestroyPending());
    EXPECT_EQ(Platform::FindObjectsOfType<VomitPool>().size(), 1u);
    EXPECT_FLOAT_EQ(Pool()->transform().position().y,
                    0.0f);  // on the ground plane whatever the contact's height
}

// One row of the tick table: how the pool is set up, how long a frame lasts, and in ticks how many
// times the enemy must be hurt before the pool is gone.
struct TickCase {
    const char* name;
    bool damageImmediately;
    double frameDuration;
    float duration;
    float tickRate;
    int ticks;
};

// Lets GoogleTest show the row's name instead of the raw bytes of the struct.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

// Holds no world, because the frame length differs between rows and has to be given when the world
// is created.
class PoolTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(PoolTicks, HappenAtMostOncePerFrameWhileThePoolLasts) {
    const TickCase& c = GetParam();
    Platform::Testing::TestWorld world({.frameDuration = c.frameDuration});
    VomitTemplates templates;
    // Set on the template before Instantiate so that the pool made below carries it.
    templates.pool->damageImmediately = c.damageImmediately;
    VomitAbility data;
    data.radius = 2.0f;
    data.duration = c.duration;
    data.tickRate = c.tickRate;
    data.damage = 1;
    // 100 health is far more than the largest expected loss of 4, so the enemy outlives the pool
    // and its remaining health counts the ticks.
    EnemyParts enemy = MakeEnemy(world, "Enemy", {1.0f, 0.0f, 0.0f}, 100.0f);

    VomitPool& pool =
        Platform::Instantiate(*templates.pool, Vector3{0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    world.Step(3);
    EXPECT_FALSE(pool.IsActive());  // nothing happens before Initialize
    EXPECT_FLOAT_EQ(enemy.enemy->CurrentHealth(), 100.0f);

    pool.Initialize(data);
    // The handle turns false once the pool is destroyed, whereas the plain reference must not be
    // used after that.
    Platform::Ref<VomitPool> handle(pool);
    int frames = 0;
    // The longest row needs 12 frames (3 s at 0.25 s each); the limit just keeps a pool that never
    // dries up from hanging the test.
    while (handle && frames < 1000) {
        world.Step();
        ++frames;
    }
    EXPECT_FALSE(handle);
    // One collider in the pool: one damage per tick.
    EXPECT_FLOAT_EQ(enemy.enemy->CurrentHealth(), 100.0f - static_cast<float>(c.ticks));
}

// A 3 s pool with 0.4 s frames runs out in its eighth frame, at about -0.2 s, and gets one tick
// more than with 0.25 s frames, which land exactly on 0. Without the immediate tick each count
// drops by one. In the last row 1 s is four frames, so there are 4 ticks although a rate of 0.01 s
// would ask for a hundred.
INSTANTIATE_TEST_SUITE_P(
    Table, PoolTicks,
    ::testing::Values(TickCase{"immediate, time never lands on 0", true, 0.4, 3.0f, 1.0f, 4},
                      TickCase{"delayed, time never lands on 0", false, 0.4, 3.0f, 1.0f, 3},
                      TickCase{"immediate, time lands exactly on 0", true, 0.25, 3.0f, 1.0f, 3},
                      TickCase{"delayed, time lands exactly on 0", false, 0.25, 3.0f, 1.0f, 2},
                      TickCase{"tick rate shorter than a frame falls behind", true, 0.25, 1.0f, 0.01f, 4}));

TEST(VomitPoolTest, DamagesEnemiesOnlyOncePerColliderUpToItsRadiusAboveTheGround) {
    Platform::Testing::TestWorld world;
    PlayerRig rig(world);
    rig.player->aggroRadius = 0.0f;
    VomitTemplates templates;
    VomitAbility data;
    data.radius = 2.5f;
    data.duration = 0.5f;
    data.tickRate = 1.0f;
    data.damage = 2;

    EnemyParts single = MakeEnemy(world, "Single", {1.0f, 0.0f, 0.0f});
    EnemyParts twoColliders = MakeEnemy(world, "Double", {-1.0f, 0.0f, 0.0f});
    // A second collider on the same enemy doubles its damage per tick: 10 - 2 × 2 = 6, against 8
    // for the enemy with one.
    twoColliders.object->AddComponent<Platform::SphereCollider>().SetRadius(0.3f);
    EnemyParts aloft = MakeEnemy(world, "Aloft", {0.0f, 2.2f, 0.0f});  // its capsule dips into the sphere
    EnemyParts outside = MakeEnemy(world, "Outside", {5.0f, 0.0f, 0.0f});
    ZombieParts zombie = MakeZombie(world, "Zombie", {0.0f, 0.0f, 1.0f});
    Game::Damageable& wall =
        MakeActor<Game::Damageable>(world, "Wall", {0.0f, 0.0f, -1.0f}, 10.0f, WALL_LAYER);
    world.Step(61);  // the zombie can be hurt now
    Platform::Physics::SyncTransforms();

    VomitPool& pool =
        Platform::Instantiate(*templates.pool, Vector3{0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    pool.Initialize(data);
    // A single frame is enough for the first tick, so this pool does not wait out its tick rate of
    // 1 s first.
    world.Step();
    EXPECT_EQ(pool.TickCount(), 1);
    EXPECT_FLOAT_EQ(single.enemy->CurrentHealth(), 8.0f);
    EXPECT_FLOAT_EQ(twoColliders.enemy->CurrentHealth(), 6.0f);
    EXPECT_FLOAT_EQ(aloft.enemy->CurrentHealth(), 8.0f);
    EXPECT_FLOAT_EQ(outside.enemy->CurrentHealth(), 10.0f);
    // The zombie, the wall and the player all stand within the radius of 2.5, the player at its
    // very centre, and keep their full health because they are not enemies.
    EXPECT_FLOAT_EQ(zombie.zombie->CurrentHealth(), 5.0f);
    EXPECT_FLOAT_EQ(wall.CurrentHealth(), 10.0f);
    EXPECT_FLOAT_EQ(rig.player->CurrentHealth(), 5.0f);
}

TEST(VomitPoolTest, ALookBesideAWallStopsAtItButTheDamageKeepsTheFullRadius) {
    Platform::Testing::TestWorld world;
    VomitTemplates templates;
    VomitAbility data;
    data.radius = 2.5f;
    data.duration = 5.0f;
    data.tickRate = 1.0f;
    data.damage = 2;
    // A wall whose near face is 1 unit from the pool, and an enemy on its far side within reach.
    Platform::GameObject& wall = world.Create("Wall", {1.5f, 0.0f, 0.0f});
    // The box is 1 wide around x = 1.5, so its faces are at x = 1 and x = 2. The enemy at 2.3 is
    // behind it but inside the radius of 2.5.
    wall.SetLayer(WALL_LAYER);
    wall.AddComponent<Platform::BoxCollider>().SetCenter({0.0f, 1.5f, 0.0f});
    wall.GetComponent<Platform::BoxCollider>()->SetSize({1.0f, 3.0f, 8.0f});
    EnemyParts beyond = MakeEnemy(world, "Beyond", {2.3f, 0.0f, 0.0f});
    Platform::Physics::SyncTransforms();

    templates.pool->walls = WALL_MASK;
    VomitPool& pool =
        Platform::Instantiate(*templates.pool, Vector3{0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    pool.Initialize(data);
    // Read before any step, since the look is already settled when Initialize returns.
    const Vector3 shown = pool.graphics->transform().localScale();
    EXPECT_NEAR(shown.x, 1.0f, 1e-3f) << "the look reaches the wall's face and no further";
    // The wall cuts the reach along x, yet z shrinks with it, so the pool stays round.
    EXPECT_FLOAT_EQ(shown.z, shown.x);
    world.Step();
    EXPECT_FLOAT_EQ(beyond.enemy->CurrentHealth(), 8.0f) << "the damage is as before";

    // Without walls to mind (the setting's default), the look is the full radius.
    templates.pool->walls = 0;
    VomitPool& open =
        Platform::Instantiate(*templates.pool, Vector3{0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    open.Initialize(data);
    EXPECT_EQ(open.graphics->transform().localScale(), (Vector3{2.5f, 1.0f, 2.5f}));
}

// --- The player's vomit slot -----------------------------------------------------------------

TEST(VomitSlotTest, ATapThrowsTheBlobAndEveryAbilityUsedPlaysTheVomitParticle) {
    Platform::Testing::TestWorld world;
    // The two slots run one after the other on a single tap: the vomit first, then the punch.
    PlayerRig rig(world, Game::GameData::AbilityType::Vomit, Game::GameData::AbilityType::Punch);
    rig.player->aggroRadius = 0.0f;
    VomitTemplates templates;
    templates.Equip(rig.player->vomitAbility);
    Platform::ParticleEffect& particle = world.CreateWith<Platform::ParticleEffect>("VomitParticle");
    rig.player->vomitAbility.vomitParticle = Platform::Ref<Platform::ParticleEffect>(particle);
    world.Step();
    EXPECT_EQ(rig.player->ActiveAbility(0), &rig.player->vomitAbility);

    world.Tap();
    world.Step();
    // Still one blob with the punch pending; the second play of the particle counted below comes
    // from the punch, not from another throw.
    EXPECT_EQ(Platform::FindObjectsOfType<Vomit>().size(), 1u);
    EXPECT_EQ(particle.PlayCount(), 1);
    world.Step(3);  // the vomit ends on the next frame, then the punch runs
    EXPECT_EQ(particle.PlayCount(), 2);
    EXPECT_EQ(rig.animator->TriggerCount("Special"), 2);
    EXPECT_FALSE(rig.player->IsHandlingAbility());
}

}  // namespace

namespace {

// The ground box is 1 high and centred at -0.5, so its top is at y = 0. Target stands 5.5 units
// ahead of the player, where the blob should land, and Aside stands 9 units to the side as a
// control that must stay unhurt.
constexpr const char* VOMIT_RANGE = R"({"objects": [
    {"name": "Ground", "layer": 9, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Joystick", "components": [{"type": "Joystick", "mode": "Floating"}]},
    {"template": "Player", "position": [0, 0, 0]},
    {"template": "EnemyWalker", "name": "Target", "position": [0, 0, 5.5], "rotation": [0, 180, 0]},
    {"template": "EnemyWalker", "name": "Aside", "position": [9, 0, 0], "rotation": [0, 180, 0]}
]})";

// Uses the settings that come with the Player and EnemyWalker templates, changing only the aggro
// radius and the ability slots. A change to the templates' throw, pool or health values can
// therefore fail this test.
TEST(ShippedVomitTest, LandsAFewStepsAheadOfTheLeaderAndWearsDownTheEnemiesThere) {
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(VOMIT_RANGE, "vomit-range.json", "VomitRange");
    auto* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
    ASSERT_NE(player, nullptr);
    player->aggroRadius = 0.0f;
    world.Step();
    player->SetAbilityType(0, Game::GameData::AbilityType::Vomit);
    // An empty second slot keeps another ability from adding its own damage or particle play.
    player->SetAbilityType(1, Game::GameData::AbilityType::None);
    // A Ref because the target is expected to be destroyed during the test; it then reads as false
    // instead of dangling. Aside survives, so a plain pointer will do.
    Platform::Ref<Game::Enemy> target(Platform::GameObject::Find("Target")->GetComponent<Game::Enemy>());
    auto* aside = Platform::GameObject::Find("Aside")->GetComponent<Game::Enemy>();
    int targetDied = 0;
    target->Died.Add([&](Game::Damageable&) { ++targetDied; });

    world.Tap();
    ASSERT_TRUE(world.StepUntil([] { return Platform::FindObjectOfType<VomitPool>() != nullptr; }, 120));
    const Vector3 pool = Platform::FindObjectOfType<VomitPool>()->transform().position();
    EXPECT_GT(pool.z, 3.5f);
    EXPECT_LT(pool.z, 7.5f);
    EXPECT_EQ(player->vomitAbility.vomitParticle->PlayCount(), 1);
    // Slightly longer than the pool's 4 s. The target dies about halfway, after four ticks, and
    // Died must still have been raised just once when the pool is gone.
    world.StepSeconds(4.5);
    EXPECT_EQ(Platform::FindObjectOfType<VomitPool>(), nullptr);  // dried up
    EXPECT_EQ(targetDied, 1);  // 4 health against a tick of 1 every 0.5 s for 4 s
    EXPECT_FALSE(target);      // and its death feedback cleared the body away
    EXPECT_FLOAT_EQ(aside->CurrentHealth(), aside->maxHealth);
}

}  // namespace
