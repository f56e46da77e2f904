#pragma once
// An attackable point on a breakable wall: a target that attacks lock on to and hit, that
// absorbs every hit, and that the wall switches off when it breaks.
//
// `TakeDamage` reports every hit as landed and does nothing else: the point's health never
// changes, it raises neither `Damaged` nor `Died` and plays no feedback, so it never dies. On
// its first frame the point registers its object with `parentBreakableWall`.

#include "game/actors/damageable.hpp"
#include "game/props/breakable_wall.hpp"

namespace Game {

class BreakableWallDamagePoint : public Damageable {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<BreakableWall> parentBreakableWall;

    bool TakeDamage(float amount) override;

    void Start() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;
};

}  // namespace Game
