/*
 * Gates attacks on two conditions, a gap since the last registration and a running total of
 * engaged value. `Update` advances the gap clock; `RegisterCombatant` resets it and starts one
 * `Engagement` per attack, which adds its value, waits and takes the same value off, so
 * overlapping engagements end independently.
 */
#include "game/level/combat_limiter.hpp"

#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Level::CombatLimiter, "CombatLimiter")

namespace Game::Level {

using namespace Platform;

float CombatLimiter::DrawEntryInterval() const {
    return Random::Range(minCombatEntryInterval, maxCombatEntryInterval);
}

// Without this draw the target would stay 0 and the first attack could pass the gap test at once.
void CombatLimiter::Awake() { _targetTimeSinceLastCombat = DrawEntryInterval(); }

void CombatLimiter::Update() { _timeSinceLastCombat += Time::deltaTime(); }

bool CombatLimiter::IsPossibleCombatValue(std::int32_t combatValue) const {
    // With a maximum of 3 and 2 engaged, a value of 1 fits and 2 does not; the 64-bit sum cannot
    // overflow.
    return _timeSinceLastCombat >= _targetTimeSinceLastCombat &&
           static_cast<std::int64_t>(_activeCombatValue) + combatValue <= maxActiveCombatValue;
}

void CombatLimiter::RegisterCombatant(std::int32_t combatValue) {
    StartSequence(Engagement(combatValue));
    _timeSinceLastCombat = 0.0f;
    _targetTimeSinceLastCombat = DrawEntryInterval();
}

Sequence CombatLimiter::Engagement(std::int32_t combatValue) {
    _activeCombatValue += combatValue;
    co_await WaitForSeconds(Random::Range(minCombatCooldownTime, maxCombatCooldownTime));
    _activeCombatValue -= combatValue;
}

void CombatLimiter::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("maxActiveCombatValue", maxActiveCombatValue);
    visitor.Field("minCombatCooldownTime", minCombatCooldownTime);
    visitor.Field("maxCombatCooldownTime", maxCombatCooldownTime);
    visitor.Field("minCombatEntryInterval", minCombatEntryInterval);
    visitor.Field("maxCombatEntryInterval", maxCombatEntryInterval);
}

}  // namespace Game::Level
