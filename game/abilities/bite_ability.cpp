/*
 * Carries out the bite as a coroutine: it searches for a target, turns the player, deals the
 * damage and restarts the matching feedback, all before its single wait.
 */
#include "game/abilities/bite_ability.hpp"

#include "game/abilities/melee_helpers.hpp"
#include "game/actors/damageable.hpp"
#include "game/actors/player_character.hpp"
#include "game/enemies/fc_mathf.hpp"

namespace Game::Player::Abilities {

using namespace Platform;

Sequence BiteAbility::Handle(Ref<PlayerCharacter> playerCharacter) {
    if (!playerCharacter) co_return;
    Transform& player = playerCharacter->transform();
    const Ref<Damageable> target = GetClosestValidTarget(playerCharacter->gameObject());
    if (target) {
        // Turning comes before the damage, so whatever `TakeDamage` sets off already finds the
        // player facing the target.
        Detail::FaceFlat(player,
                         FCMathf::GetFlatDirection(player.position(), target->transform().position()));
        target->TakeDamage(damage);
    }
    // Reached without a target too: a miss turns nobody and hurts nothing, but still restarts the
    // miss feedback.
    Detail::PlayOutcome(biteHitFeedback, biteMissFeedback, static_cast<bool>(target));
    co_await NextFrame();
}

void BiteAbility::VisitFields(FieldVisitor& visitor) {
    Ability::VisitFields(visitor);
    visitor.Field("biteHitFeedback", biteHitFeedback);
    visitor.Field("biteMissFeedback", biteMissFeedback);
    visitor.Field("damage", damage);
}

}  // namespace Game::Player::Abilities
