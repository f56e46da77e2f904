#pragma once
// The pool a vomit blob leaves on the ground: it damages every enemy in it at a fixed rate for a
// fixed time and then removes itself.
//
// Contract:
// - Inactive until `Initialize`, which scales `graphics` to (radius, 1, radius) and starts the
//   clock at the ability's `duration`. The look shrinks to stop at the nearest collider of
//   `walls` (GroundReach), so that it never shows under a wall on the far side; the damage keeps
//   the full radius.
// - Every frame the remaining time runs down; when it falls below the next tick time, one tick
//   happens (at most one per frame, so a `tickRate` shorter than a frame falls behind). The
//   first tick is at the first frame with `damageImmediately`, else one `tickRate` later. When
//   the remaining time reaches 0 the pool is removed (after that frame's tick, if any).
// - A tick damages, by the ability's `damage`, every `Enemy` on the own object of a collider
//   (any layer) overlapping the sphere of `radius` around the pool: once per collider, so an
//   enemy with two colliders in the pool takes two hits. Zombies, the player and walls are never
//   damaged. The sphere reaches `radius` above the ground too.
// - The pool keeps its own copy of the ability's numbers (see `Vomit`).

#include "game/abilities/vomit_ability.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game::Player::Abilities {

class VomitPool : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::GameObject> graphics;
    bool damageImmediately = true;
    Platform::LayerMask walls;

    void Initialize(const VomitAbility& data);

    bool IsActive() const { return _active; }
    float RemainingTime() const { return _remainingTime; }
    float NextTickTime() const { return _nextTickTime; }
    int TickCount() const { return _ticks; }

    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void Tick();

    VomitAbility _data;
    bool _active = false;
    float _nextTickTime = 0.0f;
    float _remainingTime = 0.0f;
    int _ticks = 0;
};

}  // namespace Game::Player::Abilities
