/*
 * Pushes the body's squared speed into the animator each frame, and looks the parameter id up only
 * when the animator differs from the one it was last found for.
 */
#include "game/enemies/enemy_animations.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::EnemyAnimations, "EnemyAnimations")

namespace Game {

using namespace Platform;

void EnemyAnimations::UpdateAnimator(float speed) {
    Animator* controller = animator.Get();
    if (controller == nullptr) return;
    if (_movingOf != controller) {
        _moving = controller->FloatParameter(movingParam);
        _movingOf = controller;
    }
    controller->SetFloat(_moving, speed);
}

void EnemyAnimations::Update() {
    if (const Rigidbody* body = myBody.Get()) UpdateAnimator(Math::SqrMagnitude(body->velocity()));
}

void EnemyAnimations::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    // A visit may change `movingParam` while the animator stays the same, so the cached id is
    // dropped and the next update looks it up again.
    _movingOf.Reset();
    visitor.Field("movingParam", movingParam);
    visitor.Field("animator", animator);
    visitor.Field("myBody", myBody);
}

}  // namespace Game
