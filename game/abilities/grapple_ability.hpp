#pragma once
// The grapple: a line shoots from the player's hand (`grappleOrigin`) to the chosen target (or
// `maxRange` straight ahead), damages the target when it arrives, and drags it back along the
// ground to the hand.
//
// Contract:
// - Geometry of `blockingLayer` between the hand and the aimed point stops the line there and
//   drops the target (no damage, nothing dragged).
// - The line takes (distance from the player to the aimed point) / `speed` to go out and back,
//   half each way. Its first outward step happens in the frame the grapple starts; the damage
//   and the first return step happen in the same frame.
// - A target tagged "Wall" takes the damage but is not dragged; a dragged target is placed at
//   height 0 on every return step. The player never moves.
// - The line is shown from the throw until the grapple ends. A non-positive `speed` makes both
//   legs instant: the target takes the damage in the frame the grapple starts and is not moved.
// - Without a `grappleOrigin` the line starts at the player's position.

#include "game/enemies/ability.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/presentation/line_renderer.hpp"

namespace Game::Player::Abilities {

class GrappleAbility : public Ability {
public:
    float speed = 10.0f;
    Platform::Ref<Platform::LineRenderer> grappleLine;
    Platform::Ref<Platform::GameObject> grappleOrigin;
    float impactDamage = 0.0f;
    Platform::LayerMask blockingLayer;

    Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) override;
    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
