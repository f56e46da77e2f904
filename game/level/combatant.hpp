#pragma once
// An enemy's seat at the combat limiter: how much of the budget one of its attacks takes, and
// the two calls it makes around every attack.
//
// Contract:
// - `CanEnterCombat`: always true for a `combatValue` of 0, else the limiter's answer.
// - `RegisterCombatValue`: registers an attack of `combatValue` with the limiter, also for 0
//   (which restarts the entry gap for everybody else).
// - The scene's limiter is looked up when the combatant is created (and once more at its start,
//   for scenes that list the limiter after the enemies). A scene without one limits nothing: the
//   combatant may always attack and its registrations go nowhere.

#include <cstdint>

#include "game/level/combat_limiter.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game::Level {

class Combatant : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::int32_t combatValue = 1;

    bool CanEnterCombat() const;
    void RegisterCombatValue();

    CombatLimiter* Limiter() const { return _limiter.Get(); }

    void Awake() override;
    void Start() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Ref<CombatLimiter> _limiter;
};

}  // namespace Game::Level
