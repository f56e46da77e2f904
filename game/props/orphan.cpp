/*
 * Clears the parent in Awake; passing true to SetParent keeps the world placement.
 */
#include "game/props/orphan.hpp"

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Orphan, "Orphan")

namespace Game {

void Orphan::Awake() { transform().SetParent(nullptr, true); }

}  // namespace Game
