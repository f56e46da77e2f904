/*
 * Runs a level's scripted scene changes after the clear event. Start subscribes to the level
 * controller found at that moment, the event starts a sequence that waits out the delay, and Act
 * then applies the three lists. OnDestroy unsubscribes through the stored controller reference.
 */
#include "game/level/level_cleared_actions.hpp"

#include "game/level/level_controller.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::LevelClearedActions, "LevelClearedActions")

namespace Game {

using namespace Platform;

void LevelClearedActions::Start() {
    LevelController* level = LevelController::Instance();
    if (level == nullptr) return;
    _level = Ref<LevelController>(level);
    // The handler captures this directly, so the subscription must not outlive the component;
    // OnDestroy removes it with the token.
    _token = level->LevelCleared.Add([this] { StartSequence(Run()); });
}

void LevelClearedActions::OnDestroy() {
    if (LevelController* level = _level.Get()) level->LevelCleared.Remove(_token);
    _level.Reset();
    _token = {};
}

Sequence LevelClearedActions::Run() {
    if (delay > 0.0f) co_await WaitForSeconds(delay);
    Act();
}

void LevelClearedActions::Act() {
    _ran = true;
    for (const Ref<BreakableWall>& wall : wallsToBreak) {
        if (BreakableWall* target = wall.Get()) target->Die();
    }
    for (const Ref<GameObject>& object : objectsToShow) {
        if (GameObject* target = object.Get()) target->SetActive(true);
    }
    // Runs last, so an object listed for both showing and hiding ends up hidden.
    for (const Ref<GameObject>& object : objectsToHide) {
        if (GameObject* target = object.Get()) target->SetActive(false);
    }
}

void LevelClearedActions::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("wallsToBreak", wallsToBreak);
    visitor.Field("objectsToShow", objectsToShow);
    visitor.Field("objectsToHide", objectsToHide);
    visitor.Field("delay", delay);
}

}  // namespace Game
