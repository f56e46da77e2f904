#pragma once
// Building blocks for the horde and enemy scenario tests: ground, zombies and enemies built in
// code with their components' defaults, and a combat limiter. Shared by the actor, enemy,
// ability, level and prop tests; builds on the player rig.

#include <cstdint>
#include <string>

#include "game/actors/zombie.hpp"
#include "game/actors/zombie_animations.hpp"
#include "game/enemies/enemy.hpp"
#include "game/level/combat_limiter.hpp"
#include "game/level/combatant.hpp"
#include "game/props/painter.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/presentation/outline.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "tests/game/actors/player_test_rig.hpp"

namespace GameTests {

inline constexpr int GROUND_LAYER = 9;
inline constexpr int ZOMBIE_LAYER = 10;
inline constexpr int PROJECTILE_LAYER = 13;
inline constexpr std::int32_t PLAYER_MASK = 1 << PLAYER_LAYER;
inline constexpr std::int32_t GROUND_MASK = 1 << GROUND_LAYER;
inline constexpr std::int32_t ZOMBIE_MASK = 1 << ZOMBIE_LAYER;
inline constexpr std::int32_t WALL_MASK = 1 << WALL_LAYER;

// A slab on the ground layer whose top face is at height 0, paintable on request.
inline Platform::GameObject& MakeGround(Platform::Testing::TestWorld& world, bool paintable = false,
                                        float size = 60.0f) {
    Platform::GameObject& ground = world.Create("Ground", {0.0f, -0.5f, 0.0f});
    ground.SetLayer(GROUND_LAYER);
    ground.AddComponent<Platform::BoxCollider>().SetSize({size, 1.0f, size});
    if (paintable) ground.AddComponent<Platform::PaintSurface>();
    Platform::Physics::SyncTransforms();
    return ground;
}

// Everything a zombie of the horde carries, built in the order its creation needs (the mover
// before the zombie). Fields keep the components' defaults; the zombie hunts enemies.
struct ZombieParts {
    Platform::GameObject* object = nullptr;
    Platform::CharacterController* mover = nullptr;
    Platform::CapsuleCollider* body = nullptr;
    Platform::Animator* animator = nullptr;
    Platform::Outline* outline = nullptr;
    Game::Painter* painter = nullptr;
    Game::ZombieAnimations* animations = nullptr;
    Platform::FeedbackSet* attackFeedback = nullptr;
    Game::Zombie* zombie = nullptr;
};

inline ZombieParts MakeZombie(Platform::Testing::TestWorld& world, const std::string& name,
                              const Platform::Vector3& position) {
    ZombieParts parts;
    parts.object = &world.Create(name, position);
    Platform::GameObject& object = *parts.object;
    object.SetLayer(ZOMBIE_LAYER);
    parts.mover = &object.AddComponent<Platform::CharacterController>();
    parts.mover->SetCenter({0.0f, 0.9f, 0.0f});
    parts.mover->SetRadius(0.4f);
    parts.mover->SetHeight(1.8f);
    parts.body = &object.AddComponent<Platform::CapsuleCollider>();
    parts.body->SetCenter({0.0f, 0.9f, 0.0f});
    parts.body->SetRadius(0.3f);
    parts.body->SetHeight(1.8f);
    parts.animator = &object.AddComponent<Platform::Animator>();
    parts.outline = &object.AddComponent<Platform::Outline>();
    parts.painter = &object.AddComponent<Game::Painter>();
    parts.animations = &object.AddComponent<Game::ZombieAnimations>();
    parts.animations->animator = Platform::Ref<Platform::Animator>(parts.animator);
    parts.animations->characterController = Platform::Ref<Platform::CharacterController>(parts.mover);
    parts.animations->attackTrigger = {"Bite1", "Bite2"};
    parts.animations->deathTrigger = {"Die"};
    parts.attackFeedback = &world.CreateWith<Platform::FeedbackSet>(name + " attack");
    parts.zombie = &object.AddComponent<Game::Zombie>();
    Game::Zombie& zombie = *parts.zombie;
    zombie.targetLayer = ENEMY_MASK;
    zombie.attackFeedback = Platform::Ref<Platform::FeedbackSet>(parts.attackFeedback);
    zombie.zombieAnimations = Platform::Ref<Game::ZombieAnimations>(parts.animations);
    zombie.outline = Platform::Ref<Platform::Outline>(parts.outline);
    zombie.painter = Platform::Ref<Game::Painter>(parts.painter);
    zombie.myCol = Platform::Ref<Platform::Collider>(parts.body);
    Platform::Physics::SyncTransforms();
    return parts;
}

// An enemy standing at `position` facing +z: a body that does not fall or tip, a capsule, a
// combatant and the enemy, all behaviours off. Leaders (layer 8) are its priority threats,
// zombies (layer 10) the ordinary ones.
struct EnemyParts {
    Platform::GameObject* object = nullptr;
    Platform::Rigidbody* body = nullptr;
    Game::Level::Combatant* combatant = nullptr;
    Game::Enemy* enemy = nullptr;
};

inline EnemyParts MakeEnemy(Platform::Testing::TestWorld& world, const std::string& name,
                            const Platform::Vector3& position, float health = 10.0f) {
    EnemyParts parts;
    parts.object = &world.Create(name, position);
    Platform::GameObject& object = *parts.object;
    object.SetLayer(ENEMY_LAYER);
    parts.body = &object.AddComponent<Platform::Rigidbody>();
    parts.body->SetUseGravity(false);
    parts.body->SetConstraints(Platform::RigidbodyConstraints::FreezePositionY |
                               Platform::RigidbodyConstraints::FreezeRotation);
    Platform::CapsuleCollider& capsule = object.AddComponent<Platform::CapsuleCollider>();
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    capsule.SetRadius(0.45f);
    capsule.SetHeight(1.8f);
    parts.combatant = &object.AddComponent<Game::Level::Combatant>();
    parts.enemy = &object.AddComponent<Game::Enemy>();
    parts.enemy->maxHealth = health;
    parts.enemy->OverrideHealth(health);
    parts.enemy->priorityThreatLayer = PLAYER_MASK;
    parts.enemy->threatLayer = ZOMBIE_MASK;
    Platform::Physics::SyncTransforms();
    return parts;
}

inline Game::Level::CombatLimiter& MakeLimiter(Platform::Testing::TestWorld& world) {
    return world.CreateWith<Game::Level::CombatLimiter>("CombatLimiter");
}

}  // namespace GameTests
