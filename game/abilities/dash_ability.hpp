#pragma once
// The dash: the player runs straight along its facing, invulnerable for the whole dash, as far
// as the point just short of the chosen target (or the full `maxRange` without one), then
// strikes whatever a fresh search finds nearer than `AttackDistance`.
//
// Contract:
// - The dash never turns the player; the target only sets how far it runs. The distance covered
//   is `speed` × the frame durations of the run, which reaches the planned distance and
//   overshoots it by at most one frame's step; the character mover may stop it earlier.
// - A dash whose destination is the player's own position, or whose `speed` is not positive,
//   makes no step and strikes in the frame it starts.
// - The end strike logs "dashing into: " and the struck object's name.

#include "game/enemies/ability.hpp"
#include "platform/presentation/feedback_set.hpp"

namespace Game::Player::Abilities {

class DashAbility : public Ability {
public:
    float speed = 10.0f;
    Platform::Ref<Platform::FeedbackSet> dashFeedback;
    float targetDistanceOffset = 0.25f;
    float AttackDistance = 2.0f;
    float damage = 10.0f;

    Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) override;
    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
