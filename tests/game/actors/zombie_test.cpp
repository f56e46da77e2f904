/*
 * Steps a headless world frame by frame and checks how a zombie follows its leader, picks and
 * bites targets, dies and is consumed. The fixture builds the world and then a player who acts as
 * the leader; a test spawns its zombie, tunes fields and places enemies before it steps. State,
 * target and health are read from the zombie itself, while the parts kept beside it show what
 * reached the animator, feedback, painter and colliders. Expected distances and frame counts
 * follow from a frame of 1/60 s and a walking speed of 2 units/s.
 */
#include "game/actors/zombie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/enemies/horde_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::Zombie;
using Game::ZombieState;
using Platform::Vector3;

// A player at the origin facing +z (its own automatic attack off) and one zombie.
class ZombieTest : public ::testing::Test {
protected:
    // With the player's own attack off, health that an enemy loses in these tests can be put down
    // to the zombie.
    ZombieTest() { _rig.player->aggroRadius = 0.0f; }

    // Replaces the stored parts, so Position() and the checks on _parts refer to the zombie
    // spawned last.
    Zombie& Spawn(const Vector3& position) {
        _parts = MakeZombie(_world, "Zombie", position);
        return *_parts.zombie;
    }

    Vector3 Position() const { return _parts.object->transform().position(); }

    // The world is declared first because the rig's initializer takes a reference to it, and
    // members are destroyed in reverse order, so the world also outlives the rig.
    Platform::Testing::TestWorld _world;
    PlayerRig _rig{_world};
    ZombieParts _parts;
};

TEST_F(ZombieTest, RefusesHitsForItsFirstSecond) {
    Zombie& zombie = Spawn({0.0f, 0.0f, -3.0f});
    EXPECT_TRUE(zombie.Invulnerable());
    EXPECT_FALSE(zombie.TakeDamage(1.0f));
    // 59 frames are 0.983 s, just short of the second; two more make 61 frames or 1.017 s. Frame
    // 60 itself is not tested, as rounding in the summed frame times could tip it either way.
    _world.Step(59);
    EXPECT_FALSE(zombie.TakeDamage(1.0f));
    _world.Step(2);
    EXPECT_FALSE(zombie.Invulnerable());
    EXPECT_TRUE(zombie.TakeDamage(1.0f));
    // Three hits of 1 were tried on 5 health and one counted, so the refused hits cost nothing.
    EXPECT_FLOAT_EQ(zombie.CurrentHealth(), 4.0f);
}

TEST_F(ZombieTest, FollowsToThePointBehindTheLeaderStopsThereAndFacesIt) {
    // The start is about 9.2 units from the point behind the leader. Walking to within 2 units of
    // it takes 7.2 units, or some 217 frames at 2 units/s, well inside the limit of 600.
    Zombie& zombie = Spawn({6.0f, 0.0f, -9.0f});
    EXPECT_EQ(zombie.FollowOffset().y, 0.0f);
    EXPECT_LE(Platform::Math::Magnitude(zombie.FollowOffset()), 1.0f);
    const Vector3 behind{0.0f, 0.0f, -2.0f};  // followDistance behind a leader facing +z

    ASSERT_TRUE(_world.StepUntil([&] { return Platform::Math::Distance(Position(), behind) <= 2.0f; }, 600));
    EXPECT_EQ(zombie.State(), ZombieState::FollowLeader);
    EXPECT_EQ(zombie.FollowTarget(), &_rig.player->gameObject());
    const Vector3 stopped = Position();
    EXPECT_GT(Platform::Math::Distance(stopped, behind), 2.0f - 2.0f / 60.0f);  // one step short at most
    EXPECT_FLOAT_EQ(stopped.y, 0.0f);
    EXPECT_GT(_parts.animator->GetFloat("Moving"), 3.9f);  // (2 units/s)² while it walked

    _world.Step(30);
    // Half a second more shows that it has really stopped, and gives it time to finish turning
    // before its facing is checked.
    EXPECT_LT(Platform::Math::Distance(Position(), stopped), 1e-4f);
    const Vector3 toPoint = Platform::Math::SafeNormalize(Platform::Math::Flat(behind - stopped));
    EXPECT_NEAR(glm::dot(_parts.object->transform().forward(), toPoint), 1.0f, 1e-4f);
}

TEST_F(ZombieTest, PicksATargetUpThenAttacksFromTheNextFrameAndChasesItOutOfRange) {
    // It starts exactly on the follow point, so it has nowhere to walk before the enemy appears.
    Zombie& zombie = Spawn({0.0f, 0.0f, -2.0f});
    _world.Step();
    ASSERT_EQ(zombie.AttackTarget(), nullptr);

    // The enemy stands 6 units away, inside the aggro radius of 10.
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 4.0f}, 100.0f);
    _world.Step();
    EXPECT_EQ(zombie.AttackTarget(), &enemy);
    EXPECT_EQ(zombie.State(), ZombieState::FollowLeader);  // found this frame, used from the next
    EXPECT_EQ(zombie.FollowTarget(), &_rig.player->gameObject());
    _world.Step();
    EXPECT_EQ(zombie.State(), ZombieState::Attack);
    EXPECT_EQ(zombie.FollowTarget(), &enemy.gameObject());

    // Far beyond its aggro radius (10) the target is still chased.
    enemy.transform().SetPosition({0.0f, 0.0f, 30.0f});
    // Brings the moved enemy's collider up to date, so physics queries in the next frame find it
    // at its new place.
    Platform::Physics::SyncTransforms();
    const float before = Platform::Math::Distance(Position(), enemy.transform().position());
    _world.Step(30);
    EXPECT_EQ(zombie.State(), ZombieState::Attack);
    EXPECT_EQ(zombie.AttackTarget(), &enemy);
    // 30 frames are 0.5 s, in which 2 units/s close the gap by 1 unit.
    EXPECT_NEAR(before - Platform::Math::Distance(Position(), enemy.transform().position()), 1.0f, 0.05f);
}

TEST_F(ZombieTest, BitesAtOnceInRangeThenEveryCooldownAndRearmsItsPainter) {
    Zombie& zombie = Spawn({0.0f, 0.0f, -6.0f});
    zombie.followDistance = 0.5f;  // walk right up to the target
    TestEnemy& enemy = MakeActor(_world, "Enemy", {0.0f, 0.0f, 0.0f}, 100.0f);
    // Clears the origin, where the player would otherwise stand inside the enemy.
    _rig.transform().SetPosition({10.0f, 0.0f, 0.0f});

    std::vector<int> biteFrames;
    int firstInRange = -1;
    // 300 frames are 5 s: walking the 6 units takes at most 3 s, which leaves 2 s for two more
    // bites after the first.
    for (int frame = 1; frame <= 300; ++frame) {
        const float before = enemy.CurrentHealth();
        _world.Step();
        const float distance = Platform::Math::Distance(Position(), enemy.transform().position());
        // The distance is measured after the step, and the first frame that meets both conditions
        // is kept. It must be the very frame in which the health first dropped.
        if (firstInRange < 0 && zombie.State() == ZombieState::Attack && distance <= zombie.attackRange) {
            firstInRange = frame;
        }
        if (enemy.CurrentHealth() < before) biteFrames.push_back(frame);
    }
    ASSERT_GE(biteFrames.size(), 3u);
    EXPECT_EQ(biteFrames.front(), firstInRange);  // the cooldown starts at 0
    for (std::size_t i = 1; i < biteFrames.size(); ++i) {
        EXPECT_GE(biteFrames[i] - biteFrames[i - 1], 60) << "bite " << i;  // attackCooldown 1 s at 1/60 s
        // Sixty summed frame times may fall a rounding error short of 1 s, which costs one more
        // frame.
        EXPECT_LE(biteFrames[i] - biteFrames[i - 1], 61) << "bite " << i;
    }
    // Each bite takes 1 health, so the health lost, the feedback plays and the triggers must all
    // equal the number of bites seen.
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 100.0f - static_cast<float>(biteFrames.size()));
    EXPECT_EQ(_parts.attackFeedback->PlayCount(), static_cast<int>(biteFrames.size()));
    // Either trigger may answer a bite, so only their sum is fixed.
    EXPECT_EQ(_parts.animator->TriggerCount("Bite1") + _parts.animator->TriggerCount("Bite2"),
              static_cast<int>(biteFrames.size()));
    EXPECT_GT(_parts.painter->ActiveTimeRemaining(), 0.0f);  // a painting period runs
}

TEST_F(ZombieTest, ADeadTargetSendsItBackToTheLeaderAndItMayPickAnotherInThatFrame) {
    Zombie& zombie = Spawn({0.0f, 0.0f, -2.0f});
    // The first enemy is 5 units straight ahead; the second is 5.8 units away and 31 degrees
    // aside, so the first is the better choice by angle and by distance.
    TestEnemy& first = MakeActor(_world, "First", {0.0f, 0.0f, 3.0f}, 1.0f);
    TestEnemy& second = MakeActor(_world, "Second", {3.0f, 0.0f, 3.0f}, 100.0f);
    _world.Step(2);
    ASSERT_EQ(zombie.State(), ZombieState::Attack);
    ASSERT_EQ(zombie.AttackTarget(), &first);

    // Dead, and (as its death feedback would) out of the physics world: no longer a candidate.
    first.TakeDamage(5.0f);
    first.GetComponent<Platform::SphereCollider>()->SetEnabled(false);
    _world.Step();
    EXPECT_EQ(zombie.State(), ZombieState::FollowLeader);
    EXPECT_EQ(zombie.AttackTarget(), &second);
    _world.Step();
    EXPECT_EQ(zombie.State(), ZombieState::Attack);
}

TEST_F(ZombieTest, DeathLeavesACorpseWhoseMovingParameterNoLongerChanges) {
    // The follow point is 6 units away and 61 frames cover about 2, so it is still walking when
    // "Moving" is read.
    Zombie& zombie = Spawn({0.0f, 0.0f, -8.0f});
    int died = 0;
    zombie.Died.Add([&](Game::Damageable&) { ++died; });
    _world.Step(61);  // out of its start invulnerability, walking
    ASSERT_GT(_parts.animator->GetFloat("Moving"), 0.0f);

    // A hit of 10 exceeds its 5 health. The checks up to the next step show what happens inside
    // the call itself, without waiting for a frame.
    ASSERT_TRUE(zombie.TakeDamage(10.0f));
    EXPECT_EQ(died, 1);
    EXPECT_EQ(_parts.animator->TriggerCount("Die"), 1);
    EXPECT_FALSE(_parts.outline->enabled());
    EXPECT_FALSE(_parts.body->enabled());

    _world.Step();  // the zombie and its mover are removed at the end of that frame
    EXPECT_EQ(_parts.object->GetComponent<Zombie>(), nullptr);
    EXPECT_EQ(_parts.object->GetComponent<Platform::CharacterController>(), nullptr);
    EXPECT_TRUE(Platform::FindObjectsOfType<Zombie>().empty());
    _world.Step();  // the animations notice and go too
    EXPECT_EQ(_parts.object->GetComponent<Game::ZombieAnimations>(), nullptr);

    // No walk at 2 units/s yields 42, so a component that still wrote the parameter would show up
    // by overwriting it.
    _parts.animator->SetFloat("Moving", 42.0f);
    _world.Step(10);
    ASSERT_NE(Platform::GameObject::Find("Zombie"), nullptr);  // the corpse stays
    EXPECT_EQ(_parts.object->GetComponent<Platform::Animator>(), _parts.animator);
    EXPECT_FLOAT_EQ(_parts.animator->GetFloat("Moving"), 42.0f);
    EXPECT_EQ(_parts.animator->TriggerCount("Die"), 1);
}

TEST_F(ZombieTest, ConsumingHealsTheLeaderByTheSharedBonusUpToItsMaximum) {
    // A maximum of 20 lets the first round through whole, 3 + 3 × 5 = 18, and cuts the second, 10
    // + 15 = 25, to 20. No frame is stepped in this test, so the healing has to happen in the
    // call.
    _rig.player->maxHealth = 20.0f;
    std::vector<Zombie*> horde;
    for (int i = 0; i < 3; ++i)
        horde.push_back(MakeZombie(_world, "Z", {static_cast<float>(i) * 2.0f, 0.0f, -4.0f}).zombie);
    _rig.player->OverrideHealth(3.0f);
    for (Zombie* zombie : horde) zombie->Consume();
    EXPECT_FLOAT_EQ(_rig.player->CurrentHealth(), 3.0f + 3.0f * Zombie::consumeHealthBonus);
    // Pins the value the sums rest on: with a bonus of 6 the first round would reach 21 and hit
    // the maximum.
    EXPECT_FLOAT_EQ(Zombie::consumeHealthBonus, 5.0f);
    _rig.player->OverrideHealth(10.0f);
    for (Zombie* zombie : horde) zombie->Consume();
    EXPECT_FLOAT_EQ(_rig.player->CurrentHealth(), 20.0f);
    EXPECT_EQ(Platform::FindObjectsOfType<Zombie>().size(), 3u);  // consuming removes nobody
}

}  // namespace
