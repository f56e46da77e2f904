#pragma once
// A shooter enemy's animation calls: awareness of its target ("Aware of Player", a bool the
// enemy only ever sets to true) and the firing trigger ("Fire Weapon"). Without a controller
// both do nothing.

#include "platform/presentation/animator.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game {

class ShooterAnimator : public Platform::Component {
public:
    static constexpr const char* AWARE_PARAMETER = "Aware of Player";
    static constexpr const char* FIRE_TRIGGER = "Fire Weapon";

    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::Animator> myAnimator;

    void TargetInSight(bool aware);
    void PlayShootAnimation();

    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    // Found once per controller.
    Platform::Animator* Controller();
    Platform::Ref<Platform::Animator> _parametersOf;  // the animator the two ids belong to
    Platform::Animator::ParameterId _aware;
    Platform::Animator::ParameterId _fire;
};

}  // namespace Game
