/*
 * Supplies what the abilities share: a target search that passes their own range, cone and layers
 * to the common helper, and the visit of their tuning fields.
 */
#include "game/enemies/ability.hpp"

#include "game/actors/damageable.hpp"
#include "game/enemies/fc_mathf.hpp"

namespace Game::Player::Abilities {

Platform::Ref<Damageable> Ability::GetClosestValidTarget(const Platform::GameObject& origin) const {
    return FCMathf::GetClosestValidTarget(origin, maxRange, maxAimAssistAngle, targetLayer, false);
}

void Ability::VisitFields(Platform::FieldVisitor& visitor) {
    visitor.Field("maxRange", maxRange);
    visitor.Field("maxAimAssistAngle", maxAimAssistAngle);
    visitor.Field("targetLayer", targetLayer);
    visitor.Field("cooldown", cooldown);
}

}  // namespace Game::Player::Abilities
