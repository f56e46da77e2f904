/*
 * Writes the active scene's name into a label once, at start, with no later refresh.
 */
#include "game/level/level_name_text.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::LevelNameText, "LevelNameText")

namespace Game {

using namespace Platform;

void LevelNameText::Start() {
    // Without a label the scene is not even asked for its name.
    if (TextLabel* label = levelText.Get()) label->SetText(SceneManager::GetActiveScene().name);
}

void LevelNameText::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("levelText", levelText);
}

}  // namespace Game
