#pragma once
// Building blocks for the game-actor scenario tests: a player with a joystick and its shared
// ability data, stand-in enemies, walls and feedback sets, all in the headless test world.
// Shared by the actor, target-search and ability tests.

#include <memory>
#include <string>

#include "game/actors/damageable.hpp"
#include "game/actors/game_data.hpp"
#include "game/actors/level_flow.hpp"
#include "game/actors/player_character.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/ui/joystick.hpp"
#include "tests/support/test_world.hpp"

namespace GameTests {

inline constexpr int DEFAULT_LAYER = 0;
inline constexpr int PLAYER_LAYER = 8;
inline constexpr int ENEMY_LAYER = 11;
inline constexpr int WALL_LAYER = 12;
inline constexpr std::int32_t ENEMY_MASK = 1 << ENEMY_LAYER;
inline constexpr std::int32_t DEFAULT_MASK = 1 << DEFAULT_LAYER;

// An enemy as the health model sees it (the enemy behaviour itself is not needed here).
class TestEnemy : public Game::Damageable {
public:
    TestEnemy() : Damageable(ActorKind::Enemy) {}
    Game::PlayerCharacter* CachedPlayer() const { return _player.Get(); }
};

// The scene's level controller as the player sees it.
class TestLevel : public Platform::Component, public Game::ILevelFlow {
public:
    void LoseLevel() override { ++losses; }
    int losses = 0;
};

inline Platform::FeedbackSet& MakeFeedback(Platform::Testing::TestWorld& world, const std::string& name) {
    return world.CreateWith<Platform::FeedbackSet>(name);
}

// A sphere-collider actor of type T (a Damageable) on `layer`, with `health` of `health`.
template <typename T = TestEnemy>
T& MakeActor(Platform::Testing::TestWorld& world, const std::string& name, const Platform::Vector3& position,
             float health = 10.0f, int layer = ENEMY_LAYER) {
    Platform::GameObject& object = world.Create(name, position);
    object.SetLayer(layer);
    object.AddComponent<Platform::SphereCollider>().SetRadius(0.4f);
    T& actor = object.AddComponent<T>();
    actor.maxHealth = health;
    actor.OverrideHealth(health);
    Platform::Physics::SyncTransforms();
    return actor;
}

// A solid box on `layer` (the "Default" layer blocks sight lines).
inline Platform::GameObject& MakeWall(Platform::Testing::TestWorld& world, const Platform::Vector3& center,
                                      const Platform::Vector3& size, int layer = DEFAULT_LAYER) {
    Platform::GameObject& wall = world.Create("Wall", center);
    wall.SetLayer(layer);
    wall.AddComponent<Platform::BoxCollider>().SetSize(size);
    Platform::Physics::SyncTransforms();
    return wall;
}

// A player at the origin facing +z, with a joystick, an animator, a character mover and its own
// ability data. Tune its fields before the first frame (Start runs then).
struct PlayerRig {
    explicit PlayerRig(Platform::Testing::TestWorld& w,
                       Game::GameData::AbilityType slot1 = Game::GameData::AbilityType::None,
                       Game::GameData::AbilityType slot2 = Game::GameData::AbilityType::None)
        : world(w) {
        auto asset = std::make_unique<Game::GameData>();
        asset->startAbility1 = slot1;
        asset->startAbility2 = slot2;
        asset->OnLoaded();
        data = &Platform::SettingsAssets::Add("TestGameData", std::move(asset));

        joystick = &world.CreateWith<Platform::Joystick>("Joystick");
        Platform::GameObject& object = world.Create("Player");
        object.SetLayer(PLAYER_LAYER);
        controller = &object.AddComponent<Platform::CharacterController>();
        controller->SetCenter({0.0f, 0.9f, 0.0f});
        controller->SetRadius(0.4f);
        controller->SetHeight(1.8f);
        animator = &object.AddComponent<Platform::Animator>();
        player = &object.AddComponent<Game::PlayerCharacter>();
        player->data = Platform::Ref<Game::GameData>(data);
        player->targetLayer = ENEMY_MASK;
        player->biteAbility.targetLayer = ENEMY_MASK;
        player->dashAbility.targetLayer = ENEMY_MASK;
        player->grappleAbility.targetLayer = ENEMY_MASK;
        player->punchAbility.targetLayer = ENEMY_MASK;
        rageBar = &world.CreateWith<Platform::HealthBar>("RageBar");
        abilityBar1 = &world.CreateWith<Platform::HealthBar>("AbilityBar1");
        abilityBar2 = &world.CreateWith<Platform::HealthBar>("AbilityBar2");
        player->rageBar = Platform::Ref<Platform::HealthBar>(rageBar);
        player->abilityBar1 = Platform::Ref<Platform::HealthBar>(abilityBar1);
        player->abilityBar2 = Platform::Ref<Platform::HealthBar>(abilityBar2);
        Platform::Physics::SyncTransforms();
    }

    Platform::Transform& transform() const { return player->transform(); }
    void Stick(Platform::Vector2 direction) const { joystick->SetDirection(direction); }

    Platform::Testing::TestWorld& world;
    Game::GameData* data = nullptr;
    Platform::Joystick* joystick = nullptr;
    Platform::CharacterController* controller = nullptr;
    Platform::Animator* animator = nullptr;
    Game::PlayerCharacter* player = nullptr;
    Platform::HealthBar* rageBar = nullptr;
    Platform::HealthBar* abilityBar1 = nullptr;
    Platform::HealthBar* abilityBar2 = nullptr;
};

}  // namespace GameTests
