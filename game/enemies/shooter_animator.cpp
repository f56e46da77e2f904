/*
 * Both animation calls go through `Controller`, which finds the two parameter ids on first use and
 * again whenever `myAnimator` refers to a different animator.
 */
#include "game/enemies/shooter_animator.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::ShooterAnimator, "ShooterAnimator")

namespace Game {

using namespace Platform;

Animator* ShooterAnimator::Controller() {
    Animator* animator = myAnimator.Get();
    if (animator != nullptr && _parametersOf != animator) {
        _aware = animator->BoolParameter(AWARE_PARAMETER);
        _fire = animator->TriggerParameter(FIRE_TRIGGER);
        _parametersOf = animator;
    }
    return animator;
}

void ShooterAnimator::TargetInSight(bool aware) {
    if (Animator* animator = Controller()) animator->SetBool(_aware, aware);
}

void ShooterAnimator::PlayShootAnimation() {
    if (Animator* animator = Controller()) animator->SetTrigger(_fire);
}

void ShooterAnimator::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    // The visit may replace `myAnimator`, so the ids are treated as belonging to no animator and
    // the next call finds both again.
    _parametersOf.Reset();
    visitor.Field("myAnimator", myAnimator);
}

}  // namespace Game
