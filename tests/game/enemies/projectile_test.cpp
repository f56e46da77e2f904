/*
 * Exercises a single projectile from launch to removal. The fixture builds it with its effects,
 * and the tests either step the world and let physics find the contacts, or call OnTriggerEnter
 * themselves to examine one contact without flight timing. Tests of the second kind step the world
 * once beforehand so that the projectile has started. Results are read from the victims' health,
 * the explosion and play counts, and whether the projectile is gone.
 */
#include "game/enemies/projectile.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/time.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/templates.hpp"
#include "tests/game/enemies/horde_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::Damageable;
using Game::Projectile;
using Platform::Vector3;

// A bolt at the origin flying along +z at 10 units/s for 3 s: it hits zombies (10) and walls
// (12) and is blocked by walls and the "Default" layer. Its impact effect is a child.
class ProjectileTest : public ::testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test, and the projectile does not start until the
    // first step, so a test can still change speed, duration or range before stepping.
    ProjectileTest() {
        Platform::GameObject& object = _world.Create("Projectile");
        object.SetLayer(PROJECTILE_LAYER);
        object.AddComponent<Platform::Rigidbody>().SetUseGravity(false);
        object.AddComponent<Platform::SphereCollider>().SetRadius(0.2f);
        object.GetComponent<Platform::SphereCollider>()->SetIsTrigger(true);
        _projectile = &object.AddComponent<Projectile>();
        _projectile->damage = 2;
        _projectile->speed = 10.0f;
        _projectile->duration = 3.0f;
        // Walls are in both masks on purpose of coverage: hitLayer is 1 << 10 | 1 << 12 = 5120,
        // and blockingLayer shares the wall bit, which gives the table below a contact that both
        // hits and blocks.
        _projectile->hitLayer = ZOMBIE_MASK | WALL_MASK;
        _projectile->blockingLayer = WALL_MASK | DEFAULT_MASK;
        Platform::GameObject& impact = _world.Create("Impact");
        impact.transform().SetParent(&object.transform(), false);
        impact.transform().SetLocalPosition({0.0f, 0.0f, 0.2f});
        _particles = &impact.AddComponent<Platform::ParticleEffect>();
        _projectile->impactParticles = Platform::Ref<Platform::ParticleEffect>(_particles);
        // The name matters: tests find the spawned copy as "Spark(Clone)".
        Platform::GameObject& spark = Platform::Templates::Create("Spark");
        spark.AddComponent<Platform::ParticleEffect>().playOnAwake = true;
        _projectile->hitTemplate = Platform::Ref<Platform::GameObject>(spark);
        Platform::Physics::SyncTransforms();
    }

    // True as soon as removal has been requested, while the object still exists, so a test can ask
    // right after a contact without stepping. Once a step has destroyed the projectile, a Ref has
    // to be used instead.
    bool Removed() const { return _projectile->gameObject().IsDestroyPending(); }

    Platform::Testing::TestWorld _world;
    Projectile* _projectile = nullptr;
    Platform::ParticleEffect* _particles = nullptr;
};

TEST_F(ProjectileTest, FliesIntoATargetDamagesItOnceAndLeavesItsEffectsBehind) {
    Damageable& target = MakeActor<Damageable>(_world, "Zombie", {0.0f, 0.0f, 5.0f}, 10.0f, ZOMBIE_LAYER);
    Damageable& bystander =
        MakeActor<Damageable>(_world, "Bystander", {1.0f, 0.0f, 5.0f}, 10.0f, ZOMBIE_LAYER);
    Platform::Ref<Projectile> handle(_projectile);
    // The limit of 60 frames is one second, more than twice the expected flight time.
    ASSERT_TRUE(_world.StepUntil([&] { return target.CurrentHealth() < 10.0f; }, 60));
    EXPECT_FLOAT_EQ(target.CurrentHealth(), 8.0f);
    EXPECT_FLOAT_EQ(bystander.CurrentHealth(), 10.0f);  // no area damage without isAOE
    const float hitAt = Platform::Time::time();
    // The target's centre is 5 units away; less its radius of 0.4 and the projectile's 0.2, that
    // leaves 4.4. The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(hitAt, 0.44f, 0.05f);  // 4.4 units to touch the 0.4 sphere at 10 units/s

    _world.Step();
    EXPECT_FALSE(handle);  // removed at the end of the hit's frame
    EXPECT_FLOAT_EQ(target.CurrentHealth(), 8.0f);
    ASSERT_NE(Platform::GameObject::Find("Spark(Clone)"), nullptr);  // the hit effect, cloned
    EXPECT_EQ(_particles->PlayCount(), 1);
    // As a child, the effect would have been destroyed together with the projectile before it
    // could finish playing.
    EXPECT_EQ(_particles->transform().parent(), nullptr);  // detached, and still in the scene
    // The projectile stops near z = 4.4 and the effect sits 0.2 ahead of it, hence 4.6.
    EXPECT_NEAR(_particles->transform().position().z, 4.6f, 0.5f);
    EXPECT_EQ(Platform::GameObject::Find("Impact"), &_particles->gameObject());
}

// One contact and its expected outcome. Victims start from the default health of 5, so 5 means
// untouched and 3 means one hit of 2. Without a Damageable, healthAfter is not read.
struct ContactCase {
    const char* name;
    int layer;
    const char* tag;
    bool damageable;
    bool invulnerable;
    bool removed;
    int explosions;
    float healthAfter;
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ContactCases : public ProjectileTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactCases, BlockHitOrExplode) {
    const ContactCase& c = GetParam();
    _world.Step();  // the projectile starts
    Platform::GameObject& other = _world.Create("Other", {0.0f, 0.0f, 3.0f});
    other.SetLayer(c.layer);
    other.SetTag(c.tag);
    Platform::SphereCollider& collider = other.AddComponent<Platform::SphereCollider>();
    Damageable* victim = c.damageable ? &other.AddComponent<Damageable>() : nullptr;
    if (victim != nullptr) victim->SetInvulnerable(c.invulnerable);

    // Called directly with the collider, so the outcome depends on layer, tag and victim alone and
    // not on when physics would report the overlap.
    _projectile->OnTriggerEnter(collider);
    EXPECT_EQ(Removed(), c.removed);
    EXPECT_EQ(_projectile->ExplosionCount(), c.explosions);
    EXPECT_EQ(_particles->PlayCount(), c.explosions);
    if (victim != nullptr) {
        EXPECT_FLOAT_EQ(victim->CurrentHealth(), c.healthAfter);
    }
    // The spark belongs to damage that was accepted: it needs a victim, no invulnerability and an
    // explosion. A refused hit still explodes and plays the impact effect, but spawns no spark.
    EXPECT_EQ(Platform::GameObject::Find("Spark(Clone)") != nullptr,
              c.damageable && !c.invulnerable && c.explosions > 0);
}

// Blocking, by layer or by the Wall tag, removes the projectile, but an explosion needs the hit
// layer. On a layer that only hits, removal depends on the damage being taken: a refused hit, or a
// collider with no Damageable, explodes once and lets the projectile carry on.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactCases,
    ::testing::Values(
        ContactCase{"blocking layer only", DEFAULT_LAYER, "Untagged", true, false, true, 0, 5.0f},
        ContactCase{"tagged Wall only", 5, "Wall", true, false, true, 0, 5.0f},
        ContactCase{"blocking and hit layer", WALL_LAYER, "Untagged", true, false, true, 1, 3.0f},
        ContactCase{"hit layer, damage refused", ZOMBIE_LAYER, "Untagged", true, true, false, 1, 5.0f},
        ContactCase{"hit layer without a Damageable", ZOMBIE_LAYER, "Untagged", false, false, false, 1, 0.0f},
        ContactCase{"hit layer, damage taken", ZOMBIE_LAYER, "Untagged", true, false, true, 1, 3.0f},
        ContactCase{"neither mask nor tag", PLAYER_LAYER, "Untagged", true, false, false, 0, 5.0f}));

TEST_F(ProjectileTest, AreaDamageReachesOwnersThroughBodiesOncePerColliderAndSparesTheDirectHit) {
    _projectile->isAOE = true;
    _projectile->range = 3.0f;
    _world.Step();
    // Direct stands 1 unit away, well inside the range of 3, so its health would fall to 6 if the
    // area damage counted it again. Near is inside at 2 units and Far outside at 6.
    Damageable& direct = MakeActor<Damageable>(_world, "Direct", {0.0f, 0.0f, 1.0f}, 10.0f, ZOMBIE_LAYER);
    Damageable& near = MakeActor<Damageable>(_world, "Near", {2.0f, 0.0f, 0.0f}, 10.0f, ENEMY_LAYER);
    Damageable& far = MakeActor<Damageable>(_world, "Far", {6.0f, 0.0f, 0.0f}, 10.0f, PLAYER_LAYER);
    // A body whose two colliders sit on children: damaged through the body, once per collider.
    Platform::GameObject& owner = _world.Create("Owner", {-2.0f, 0.0f, 0.0f});
    owner.AddComponent<Platform::Rigidbody>().SetUseGravity(false);
    Damageable& bodied = owner.AddComponent<Damageable>();
    for (float z : {0.0f, 0.5f}) {
        Platform::GameObject& part = _world.Create("Part");
        part.transform().SetParent(&owner.transform(), false);
        part.transform().SetLocalPosition({0.0f, 0.0f, z});
        part.AddComponent<Platform::SphereCollider>().SetRadius(0.3f);
    }
    Platform::Physics::SyncTransforms();

    _projectile->OnTriggerEnter(*direct.GetComponent<Platform::Collider>());
    EXPECT_FLOAT_EQ(direct.CurrentHealth(), 8.0f);  // the direct hit only
    EXPECT_FLOAT_EQ(near.CurrentHealth(), 8.0f);
    EXPECT_FLOAT_EQ(far.CurrentHealth(), 10.0f);
    EXPECT_FLOAT_EQ(bodied.CurrentHealth(), 1.0f);  // 5 - 2 × 2
}

// Next can only be reached by passing through Shielded, so damage to it proves the flight went on.
// The contact is due after about 7.4 units, or 0.74 s, well within the 90 frames allowed.
TEST_F(ProjectileTest, ARefusedHitFliesOnAndEachExplosionReplaysTheSameEffect) {
    Damageable& shielded = MakeActor<Damageable>(_world, "Shielded", {0.0f, 0.0f, 3.0f}, 10.0f, ZOMBIE_LAYER);
    shielded.SetInvulnerable(true);
    Damageable& next = MakeActor<Damageable>(_world, "Next", {0.0f, 0.0f, 8.0f}, 10.0f, ZOMBIE_LAYER);
    ASSERT_TRUE(_world.StepUntil([&] { return next.CurrentHealth() < 10.0f; }, 90));
    EXPECT_FLOAT_EQ(shielded.CurrentHealth(), 10.0f);
    EXPECT_EQ(_particles->PlayCount(), 2);  // two explosions; the effect outlives the projectile
}

TEST_F(ProjectileTest, AtTheEndOfItsLifeItExplodesWithNoDirectHit) {
    _projectile->duration = 0.5f;
    // Standing still, it touches nothing, so the end of its lifetime is the sole cause of the
    // explosion.
    _projectile->speed = 0.0f;
    _projectile->isAOE = true;
    _projectile->range = 2.0f;
    // Placed on the player layer, which this projectile's hitLayer leaves out: area damage reaches
    // it all the same.
    Damageable& beside = MakeActor<Damageable>(_world, "Beside", {1.0f, 0.0f, 0.0f}, 10.0f, PLAYER_LAYER);
    Platform::Ref<Projectile> handle(_projectile);
    // The check just before the end shows that the explosion does not come early: 0.5 s is 30
    // frames, and the two steps further down carry it past them.
    _world.Step(29);  // started in frame 1: 29 of its 30 frames of life have run
    EXPECT_TRUE(handle);
    EXPECT_FLOAT_EQ(beside.CurrentHealth(), 10.0f);
    _world.Step(2);
    EXPECT_FALSE(handle);
    EXPECT_FLOAT_EQ(beside.CurrentHealth(), 8.0f);
    EXPECT_EQ(_particles->PlayCount(), 1);
    EXPECT_EQ(_particles->transform().parent(), nullptr);
}

}  // namespace
