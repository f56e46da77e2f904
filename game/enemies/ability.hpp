#pragma once
// The base of the player's abilities: the targeting parameters and cooldown they share, and the
// one operation each supplies, its timed sequence.
//
// An ability is a plain record embedded in the player character's data, not a scene component.
// The player's action routine starts `Handle` and waits for it to end before the next slot's
// ability runs. The sequence belongs to the player (it ends if the player is destroyed), so an
// ability may use its own fields and the player handle for as long as it runs.

#include "platform/physics/layer_mask.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/sequence.hpp"

namespace Platform {
class GameObject;
}

namespace Game {
class Damageable;
class PlayerCharacter;
}  // namespace Game

namespace Game::Player::Abilities {

class Ability {
public:
    Ability() = default;
    virtual ~Ability() = default;
    Ability(const Ability&) = default;
    Ability& operator=(const Ability&) = default;

    // Search radius around the player, world units.
    float maxRange = 0.0f;
    // Full opening angle of the search cone, degrees.
    float maxAimAssistAngle = 0.0f;
    Platform::LayerMask targetLayer;
    // Seconds before the ability may be used again; read by the player's slots.
    float cooldown = 0.0f;

    // The target search with this ability's parameters, from `origin` (the player's object).
    Platform::Ref<Damageable> GetClosestValidTarget(const Platform::GameObject& origin) const;

    // Performs the ability; the sequence ends when the ability is over.
    virtual Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) = 0;

    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
