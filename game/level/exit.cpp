/*
 * Switches a level's way out from closed to open and turns the player's first touch into a win.
 * Start resolves the collider and sets the closed state first, because Activate works through that
 * same reference; OnTriggerEnter then hands over to the level controller.
 */
#include "game/level/exit.hpp"

#include "game/actors/player_character.hpp"
#include "game/level/level_controller.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Exit, "Exit")

namespace Game {

using namespace Platform;

void Exit::Start() {
    _collider = Ref<Collider>(GetComponent<Collider>());
    if (Collider* own = _collider.Get()) own->SetIsTrigger(false);
    if (GameObject* closed = exitInactiveObject.Get()) closed->SetActive(true);
    if (GameObject* open = exitActiveObject.Get()) open->SetActive(false);
    Activate();
}

void Exit::Activate() {
    if (GameObject* closed = exitInactiveObject.Get()) closed->SetActive(false);
    if (GameObject* open = exitActiveObject.Get()) open->SetActive(true);
    if (Collider* own = _collider.Get()) own->SetIsTrigger(true);
    _active = true;
}

void Exit::OnTriggerEnter(Collider& other) {
    if (other.gameObject().GetComponent<PlayerCharacter>() == nullptr || !_active) return;
    if (const GameObject* feedback = exitFeedbackTemplate.Get()) {
        Instantiate(*feedback, transform().position(), Math::Identity());
    }
    if (LevelController* level = LevelController::Instance()) level->WinLevel();
    // The flag is cleared even when there is no level controller, so a second collider of the
    // player or a later re-entry triggers nothing. The collider stays a trigger and the open look
    // stays on.
    _active = false;
}

void Exit::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("exitFeedbackTemplate", exitFeedbackTemplate);
    visitor.Field("exitInactiveObject", exitInactiveObject);
    visitor.Field("exitActiveObject", exitActiveObject);
}

}  // namespace Game
