#pragma once
// Feeds an enemy's movement to its animation controller: every frame the float parameter named
// `movingParam` gets the squared speed of `myBody` (units²/s², not the speed itself). Without a
// controller or a body it does nothing.

#include <string>

#include "platform/physics/rigidbody.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game {

class EnemyAnimations : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::string movingParam = "Moving";
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<Platform::Rigidbody> myBody;

    void UpdateAnimator(float speed);

    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Ref<Platform::Animator> _movingOf;  // the animator `_moving` belongs to
    Platform::Animator::ParameterId _moving;      // `movingParam`, found once per controller
};

}  // namespace Game
