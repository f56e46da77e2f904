#pragma once
// The bite: strike the target in front of the player at once, turn toward it, and confirm with
// the hit or the miss feedback. The sequence lives for one frame after it starts.

#include "game/enemies/ability.hpp"
#include "platform/presentation/feedback_set.hpp"

namespace Game::Player::Abilities {

class BiteAbility : public Ability {
public:
    Platform::Ref<Platform::FeedbackSet> biteHitFeedback;
    Platform::Ref<Platform::FeedbackSet> biteMissFeedback;
    float damage = 1.0f;

    Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) override;
    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
