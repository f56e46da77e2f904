#include "game/enemies/enemy_animations.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::EnemyAnimations, "EnemyAnimations")

namespace Game {

using namespace Platform;

void EnemyAnimations::UpdateAnimator(float speed) {
    if (Animator* controller = animator.Get()) controller->SetFloat(movingParam, speed);
}

void EnemyAnimations::Update() {
    if (const Rigidbody* body = myBody.Get()) UpdateAnimator(Math::SqrMagnitude(body->velocity()));
}

void EnemyAnimations::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("movingParam", movingParam);
    visitor.Field("animator", animator);
    visitor.Field("myBody", myBody);
}

}  // namespace Game
