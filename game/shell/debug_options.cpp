/*
 * Debug commands and settings that act on the running level, reachable by name through the type
 * registry and listed for display by Options(). Each call looks up the level controller or the
 * player afresh, so no pointer is kept that a scene change could leave dangling. When the object
 * is missing, the lookup logs a warning, commands and setters do nothing, and getters return None.
 */
#include "game/shell/debug_options.hpp"

#include <array>
#include <string>

#include "framework/utilities/reflection_utilities.hpp"
#include "game/actors/player_character.hpp"
#include "game/level/level_controller.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"

// Options() repeats these method names as plain text, and the compiler does not compare the two,
// so a rename has to be made in both places.
ZH_REGISTER_TYPE(Game::DebugOptions, "DebugOptions")
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "NextLevel", &Game::DebugOptions::NextLevel)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "RestartLevel", &Game::DebugOptions::RestartLevel)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "SpawnZombie", &Game::DebugOptions::SpawnZombie)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "Ability1", &Game::DebugOptions::Ability1)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "SetAbility1", &Game::DebugOptions::SetAbility1)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "Ability2", &Game::DebugOptions::Ability2)
FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "SetAbility2", &Game::DebugOptions::SetAbility2)

namespace Game {

namespace {

// Finds look at the running world; a console may call between frames or with no engine at all.
template <typename T>
T* FindInScene() {
    // A missing engine gives the same null as a missing object, so callers need one check and log
    // the same warning for both.
    if (Platform::Engine::TryCurrent() == nullptr) return nullptr;
    return Platform::FindObjectOfType<T>();
}

// The option's name starts the warning, as in "NextLevel: no level controller in the current
// scene", which tells the user which call had no effect.
LevelController* SceneLevelController(std::string_view option) {
    LevelController* controller = FindInScene<LevelController>();
    if (controller == nullptr) {
        Platform::Log::Write(Platform::LogKind::Warning, DebugOptions::LOG_TAG,
                             std::string(option) + ": no level controller in the current scene");
    }
    return controller;
}

PlayerCharacter* ScenePlayer(std::string_view option) {
    PlayerCharacter* player = FindInScene<PlayerCharacter>();
    if (player == nullptr) {
        Platform::Log::Write(Platform::LogKind::Warning, DebugOptions::LOG_TAG,
                             std::string(option) + ": no player in the current scene");
    }
    return player;
}

// None is also the answer when there is no player, so only the logged warning tells that apart
// from a player whose slot holds None.
DebugOptions::AbilityType ReadAbility(std::string_view option, int index) {
    const PlayerCharacter* player = ScenePlayer(option);
    return player != nullptr ? player->GetAbilityType(index) : DebugOptions::AbilityType::None;
}

// With no player the value is dropped after the warning; it is not kept for a player who appears
// later.
void WriteAbility(std::string_view option, int index, DebugOptions::AbilityType value) {
    if (PlayerCharacter* player = ScenePlayer(option)) player->SetAbilityType(index, value);
}

}  // namespace

void DebugOptions::NextLevel() {
    // The null case needs no else branch, because the lookup has already logged it.
    if (LevelController* controller = SceneLevelController("NextLevel")) controller->GoToNextLevel();
}

void DebugOptions::RestartLevel() {
    if (LevelController* controller = SceneLevelController("RestartLevel")) controller->RestartLevel();
}

void DebugOptions::SpawnZombie() {
    if (LevelController* controller = SceneLevelController("SpawnZombie"))
        controller->SpawnZombieNearPlayer();
}

// Option names count from 1 and the player's ability slots from 0, so Ability1 is index 0 and
// Ability2 is index 1.
DebugOptions::AbilityType DebugOptions::Ability1() { return ReadAbility("Ability1", 0); }
void DebugOptions::SetAbility1(AbilityType value) { WriteAbility("Ability1", 0, value); }
DebugOptions::AbilityType DebugOptions::Ability2() { return ReadAbility("Ability2", 1); }
void DebugOptions::SetAbility2(AbilityType value) { WriteAbility("Ability2", 1, value); }

std::span<const DebugOptions::Option> DebugOptions::Options() {
    // Static storage keeps the returned span valid after the call. A command names one method, a
    // setting names its reader and then its writer. The size is written out, so a sixth entry does
    // not compile until it is raised.
    static constexpr std::array<Option, 5> OPTIONS{{
        {"NextLevel", Kind::Command, "", "NextLevel", ""},
        {"RestartLevel", Kind::Command, "", "RestartLevel", ""},
        {"SpawnZombie", Kind::Command, "", "SpawnZombie", ""},
        {"Ability1", Kind::Setting, ABILITIES_CATEGORY, "Ability1", "SetAbility1"},
        {"Ability2", Kind::Setting, ABILITIES_CATEGORY, "Ability2", "SetAbility2"},
    }};
    return OPTIONS;
}

}  // namespace Game
