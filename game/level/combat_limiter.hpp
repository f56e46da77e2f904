#pragma once
// Keeps enemies from all striking at once: a budget of combat value engaged at the same time and
// a randomised least gap between the starts of two attacks. One per level scene; every enemy's
// `Combatant` asks it before an attack and registers the attack when it makes it.
//
// Contract:
// - `IsPossibleCombatValue(v)`: the entry gap drawn at the last registration (or at creation) has
//   passed, and `ActiveCombatValue` + v fits in `maxActiveCombatValue`.
// - `RegisterCombatant(v)`: `ActiveCombatValue` rises by v before the call returns and falls back
//   by v after a random [minCombatCooldownTime, maxCombatCooldownTime] seconds of game time; the
//   gap restarts at 0 with a fresh random target in [minCombatEntryInterval,
//   maxCombatEntryInterval]. A registration of 0 engages nothing but still restarts the gap.
// - Time since the last registration counts scaled game time, in the limiter's update. The
//   engagements are timed sequences: they also run out while the limiter is disabled.
//
// Calling order expected of an attacker, within one frame: ask, attack, register.

#include <cstdint>

#include "platform/scene/component.hpp"

namespace Game::Level {

class CombatLimiter : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::int32_t maxActiveCombatValue = 3;
    float minCombatCooldownTime = 2.0f;
    float maxCombatCooldownTime = 3.0f;
    float minCombatEntryInterval = 0.25f;
    float maxCombatEntryInterval = 0.5f;

    bool IsPossibleCombatValue(std::int32_t combatValue) const;
    void RegisterCombatant(std::int32_t combatValue);

    std::int32_t ActiveCombatValue() const { return _activeCombatValue; }
    float TimeSinceLastCombat() const { return _timeSinceLastCombat; }
    float TargetTimeSinceLastCombat() const { return _targetTimeSinceLastCombat; }

    void Awake() override;
    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Sequence Engagement(std::int32_t combatValue);
    float DrawEntryInterval() const;

    std::int32_t _activeCombatValue = 0;
    float _timeSinceLastCombat = 0.0f;
    float _targetTimeSinceLastCombat = 0.0f;
};

}  // namespace Game::Level
