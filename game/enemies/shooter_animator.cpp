#include "game/enemies/shooter_animator.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::ShooterAnimator, "ShooterAnimator")

namespace Game {

using namespace Platform;

void ShooterAnimator::TargetInSight(bool aware) {
    if (Animator* animator = myAnimator.Get()) animator->SetBool(AWARE_PARAMETER, aware);
}

void ShooterAnimator::PlayShootAnimation() {
    if (Animator* animator = myAnimator.Get()) animator->SetTrigger(FIRE_TRIGGER);
}

void ShooterAnimator::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("myAnimator", myAnimator);
}

}  // namespace Game
