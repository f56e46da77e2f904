/*
 * Feeds a mover's speed to an animator each frame and turns attack and death requests into one
 * random trigger. The speed parameter's id is cached together with the animator it came from, and
 * is looked up again when that animator changes or the fields are visited.
 */
#include "game/actors/zombie_animations.hpp"

#include "platform/core/random.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::ZombieAnimations, "ZombieAnimations")

namespace Game {

using namespace Platform;

void ZombieAnimations::Update() {
    const CharacterController* mover = characterController.Get();
    // Tested before the animator, so the component also removes itself when no animator is set.
    if (mover == nullptr) {
        Destroy(*this);
        return;
    }
    Animator* controller = animator.Get();
    if (controller == nullptr) return;
    if (_movingOf != controller) {
        _moving = controller->FloatParameter(moving);
        _movingOf = controller;
    }
    // The value is squared: a speed of 3 arrives as 9, and thresholds in the controller must allow
    // for that.
    controller->SetFloat(_moving, Math::SqrMagnitude(mover->velocity()));
}

void ZombieAnimations::SetRandomTrigger(const std::vector<std::string>& names) {
    Animator* controller = animator.Get();
    if (controller == nullptr || names.empty()) return;
    // The upper bound is exclusive: three names give 0, 1 or 2.
    const int index = Random::Range(0, static_cast<int>(names.size()));
    controller->SetTrigger(names[static_cast<std::size_t>(index)]);
}

void ZombieAnimations::PlayAttackAnim() { SetRandomTrigger(attackTrigger); }

void ZombieAnimations::PlayDeathAnim() { SetRandomTrigger(deathTrigger); }

void ZombieAnimations::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    _movingOf.Reset();  // the names or the controller may change: found again at the next use
    visitor.Field("animator", animator);
    visitor.Field("moving", moving);
    visitor.Field("attackTrigger", attackTrigger);
    visitor.Field("deathTrigger", deathTrigger);
    visitor.Field("characterController", characterController);
}

}  // namespace Game
