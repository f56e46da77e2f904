#pragma once
// The blob the vomit ability throws. `Initialize` pitches it up by the ability's `angle` (about
// its own left axis) and pushes it once along its new forward with `power`; gravity (as the
// template's body is set up) brings it down. The first contact with a collider on the ground
// layer (number 9) turns it into a pool at the ground point below it (height 0, no rotation);
// every other contact is ignored and the blob flies on. A blob that never touches the ground
// stays in the scene.
//
// The blob keeps its own copy of the ability's numbers, taken at `Initialize`, so it never
// reads an ability whose owner is gone. A blob that was never initialised ignores contacts.

#include "game/abilities/vomit_ability.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {
class Collider;
}

namespace Game::Player::Abilities {

class Vomit : public Platform::Component {
public:
    // The layer number the ground must be on for a blob to land (fixed, not a mask).
    static constexpr int GROUND_LAYER = 9;

    void Initialize(const VomitAbility& data);

    bool IsInitialized() const { return _initialized; }
    const VomitAbility& Data() const { return _data; }

    void OnTriggerEnter(Platform::Collider& other) override;

private:
    VomitAbility _data;
    Platform::Ref<Platform::Rigidbody> _rb;
    bool _initialized = false;
};

}  // namespace Game::Player::Abilities
