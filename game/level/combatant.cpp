/*
 * Passes one actor's attack requests to the scene's limiter with its own `combatValue`, and
 * permits every attack when no limiter was found.
 */
#include "game/level/combatant.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Level::Combatant, "Combatant")

namespace Game::Level {

using namespace Platform;

void Combatant::Awake() { _limiter = Ref<CombatLimiter>(FindObjectOfType<CombatLimiter>()); }

void Combatant::Start() {
    // Searches again only if `Awake` found no limiter.
    if (!_limiter) _limiter = Ref<CombatLimiter>(FindObjectOfType<CombatLimiter>());
}

bool Combatant::CanEnterCombat() const {
    // A value of 0 ignores the entry gap as well as the budget, though registering it still
    // restarts the gap for the others.
    if (combatValue == 0) return true;
    const CombatLimiter* limiter = _limiter.Get();
    return limiter == nullptr || limiter->IsPossibleCombatValue(combatValue);
}

void Combatant::RegisterCombatValue() {
    if (CombatLimiter* limiter = _limiter.Get()) limiter->RegisterCombatant(combatValue);
}

void Combatant::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("combatValue", combatValue);
}

}  // namespace Game::Level
