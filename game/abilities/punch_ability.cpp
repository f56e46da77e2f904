/*
 * Resolves the punch in one go: damage, then knockback and turning, which share one flat
 * direction, then the feedback and a single wait.
 */
#include "game/abilities/punch_ability.hpp"

#include "game/abilities/melee_helpers.hpp"
#include "game/actors/damageable.hpp"
#include "game/actors/player_character.hpp"
#include "game/enemies/fc_mathf.hpp"

namespace Game::Player::Abilities {

using namespace Platform;

Sequence PunchAbility::Handle(Ref<PlayerCharacter> playerCharacter) {
    if (!playerCharacter) co_return;
    Transform& player = playerCharacter->transform();
    const Ref<Damageable> target = GetClosestValidTarget(playerCharacter->gameObject());
    if (target) {
        target->TakeDamage(damage);
        const Vector3 flat = FCMathf::GetFlatDirection(player.position(), target->transform().position());
        // The offset is not normalised, so distance scales the push: 3 units apart with
        // `knockback` 2 gives a force of 6.
        target->Knockback(flat * knockback);
        Detail::FaceFlat(player, flat);
    }
    // With no target the steps above are skipped and the miss feedback plays.
    Detail::PlayOutcome(hitFeedback, missFeedback, static_cast<bool>(target));
    co_await NextFrame();
}

void PunchAbility::VisitFields(FieldVisitor& visitor) {
    Ability::VisitFields(visitor);
    visitor.Field("damage", damage);
    visitor.Field("knockback", knockback);
    visitor.Field("hitFeedback", hitFeedback);
    visitor.Field("missFeedback", missFeedback);
}

}  // namespace Game::Player::Abilities
