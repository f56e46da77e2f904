#pragma once
// The equipped-ability settings shared by every level scene.
//
// `startAbility1` and `startAbility2` are stored; `Abilities` is the run's current equipment,
// filled from them when the asset loads. The asset stays loaded for the whole run, so a change
// made through the player's `SetAbilityType` lasts across levels until the app restarts.

#include <array>

#include "game/actors/ability_type.hpp"
#include "platform/scene/settings_asset.hpp"

namespace Game {

class GameData : public Platform::SettingsAsset {
public:
    using AbilityType = Player::Abilities::AbilityType;

    AbilityType startAbility1 = AbilityType::None;
    AbilityType startAbility2 = AbilityType::None;

    // Not stored: the currently equipped types of slot 1 and slot 2.
    std::array<AbilityType, 2> Abilities{AbilityType::None, AbilityType::None};

    void VisitFields(Platform::FieldVisitor& visitor) override;
    // Equips the start abilities. Runs when the asset loads; assets built in code call it
    // themselves once their fields are set.
    void OnLoaded() override;
};

}  // namespace Game
