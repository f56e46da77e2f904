#pragma once
// Developer commands and settings for a debug panel or console: jump to the next level, restart
// the level, spawn a zombie, and read or change the two equipped abilities. Nothing in the game
// calls them; a panel finds them by name through the reflection helpers
// (`ReflectionUtilities::GetStaticMethodFromDebugOptions("NextLevel")`), which see the static
// operations registered below, and lists them with `Options()`.
//
// Each member looks up the current scene's level controller or player when it is used, so they
// serve every level. In a scene without one, a command does nothing and a read gives `None`;
// both write one warning to the platform log (tag "DebugOptions") instead of failing.
//
// Registered operations (by exact name): "NextLevel", "RestartLevel", "SpawnZombie" (no
// arguments), "Ability1", "Ability2" (no arguments, return the AbilityType) and "SetAbility1",
// "SetAbility2" (one AbilityType argument).

#include <span>
#include <string_view>

#include "game/actors/ability_type.hpp"

namespace Game {

class DebugOptions {
public:
    using AbilityType = Player::Abilities::AbilityType;

    static constexpr std::string_view LOG_TAG = "DebugOptions";
    static constexpr std::string_view ABILITIES_CATEGORY = "Abilities";

    // --- Commands ------------------------------------------------------------------------------
    // `GoToNextLevel` of the scene's level controller.
    static void NextLevel();
    // `RestartLevel` of the scene's level controller.
    static void RestartLevel();
    // `SpawnZombieNearPlayer` of the scene's level controller.
    static void SpawnZombie();

    // --- Settings (category "Abilities") -------------------------------------------------------
    // The player's slot 1 (index 0) and slot 2 (index 1). Setting one goes through the player's
    // `SetAbilityType`, which changes the shared ability settings too, so later levels keep it.
    static AbilityType Ability1();
    static void SetAbility1(AbilityType value);
    static AbilityType Ability2();
    static void SetAbility2(AbilityType value);

    // --- Discovery -----------------------------------------------------------------------------
    enum class Kind { Command, Setting };
    struct Option {
        std::string_view name;  // what a panel shows
        Kind kind;
        std::string_view category;  // empty: none
        std::string_view invoke;    // command: its operation; setting: the read operation
        std::string_view assign;    // setting: the write operation; empty for commands
    };
    // Every option, in the order a panel should list them.
    static std::span<const Option> Options();

    DebugOptions() = delete;
};

}  // namespace Game
