#pragma once
// Drives a zombie's animation controller: the movement speed every frame, and a random attack or
// death trigger on request.
//
// Contract:
// - Every frame the float parameter named `moving` gets the squared length of the character
//   mover's velocity (units²/s²). Once the mover is gone (the zombie died and lost it) this
//   component removes itself, so a corpse keeps its death pose and "Moving" stops changing.
// - `PlayAttackAnim` / `PlayDeathAnim` set one trigger picked uniformly from `attackTrigger` /
//   `deathTrigger`; an empty list or a missing controller sets nothing.

#include <string>
#include <vector>

#include "platform/physics/character_controller.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game {

class ZombieAnimations : public Platform::Component {
    // What every frame reads lies together, next to the component's own header: the speed's
    // parameter and the two handles below. `moving`, found once per controller: a crowd's
    // every-frame speed looks nothing up. The triggers, set a bite or a death at a time, go by
    // name.
    Platform::Ref<Platform::Animator> _movingOf;  // the animator `_moving` belongs to
    Platform::Animator::ParameterId _moving;

public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::CharacterController> characterController;
    Platform::Ref<Platform::Animator> animator;
    std::string moving = "Moving";
    std::vector<std::string> attackTrigger;
    std::vector<std::string> deathTrigger;

    void PlayAttackAnim();
    void PlayDeathAnim();

    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void SetRandomTrigger(const std::vector<std::string>& names);
};

}  // namespace Game
