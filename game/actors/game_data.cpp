/*
 * Exposes the two start abilities as fields, then copies them over both equipped slots; calling
 * OnLoaded again drops whatever was equipped since.
 */
#include "game/actors/game_data.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::GameData, "GameData")

namespace Game {

void GameData::VisitFields(Platform::FieldVisitor& visitor) {
    SettingsAsset::VisitFields(visitor);
    visitor.Field("startAbility1", startAbility1);
    visitor.Field("startAbility2", startAbility2);
}

void GameData::OnLoaded() {
    Abilities[0] = startAbility1;
    Abilities[1] = startAbility2;
}

}  // namespace Game
