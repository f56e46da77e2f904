#pragma once
// The punch: strike the target in front of the player, knock it back along the flat line from
// the player (the push grows with the horizontal distance: force = flat offset × `knockback`),
// turn toward it, and confirm with the hit or the miss feedback. The sequence lives for one
// frame after it starts.

#include "game/enemies/ability.hpp"
#include "platform/presentation/feedback_set.hpp"

namespace Game::Player::Abilities {

class PunchAbility : public Ability {
public:
    float damage = 0.0f;
    float knockback = 0.0f;
    Platform::Ref<Platform::FeedbackSet> hitFeedback;
    Platform::Ref<Platform::FeedbackSet> missFeedback;

    Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) override;
    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
