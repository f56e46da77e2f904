/*
 * Clears the parent in Start, not Awake, with the world placement kept.
 */
#include "game/props/unparent.hpp"

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Unparent, "Unparent")

namespace Game {

void Unparent::Start() { transform().SetParent(nullptr, true); }

}  // namespace Game
