#pragma once
// The level's exit: walking the player into it wins the level, whatever the kill count.
//
// Contract:
// - Start: the exit's collider is made solid and the closed look (`exitInactiveObject`) shown,
//   then the exit opens at once: the open look (`exitActiveObject`) replaces the closed one and
//   the collider becomes a trigger volume. Every level therefore starts with an open exit.
// - When a collider of an object carrying a player character enters the open exit: the exit
//   feedback template (if set) is cloned at the exit's position with no rotation, the level
//   controller wins the level, and the exit closes for good (it fires once). Anything else
//   entering it (zombies, enemies, shots) is ignored.

#include "platform/physics/collider.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class Exit : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::GameObject> exitFeedbackTemplate;
    Platform::Ref<Platform::GameObject> exitInactiveObject;
    Platform::Ref<Platform::GameObject> exitActiveObject;

    bool IsActive() const { return _active; }

    void Start() override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void Activate();

    Platform::Ref<Platform::Collider> _collider;
    bool _active = false;
};

}  // namespace Game
