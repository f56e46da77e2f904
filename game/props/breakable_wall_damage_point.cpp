/*
 * Gives attacks a target that accepts hits without wearing down, and ties it to its wall through
 * one registration at start.
 */
#include "game/props/breakable_wall_damage_point.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::BreakableWallDamagePoint, "BreakableWallDamagePoint", Game::Damageable)

namespace Game {

using namespace Platform;

bool BreakableWallDamagePoint::TakeDamage(float amount) {
    (void)amount;
    return true;
}

void BreakableWallDamagePoint::Start() {
    // The wall reads its list when it dies, so it does not matter whose Start runs first.
    if (BreakableWall* wall = parentBreakableWall.Get()) wall->RegisterDamagePoint(gameObject());
}

void BreakableWallDamagePoint::VisitFields(FieldVisitor& visitor) {
    Damageable::VisitFields(visitor);
    visitor.Field("parentBreakableWall", parentBreakableWall);
}

}  // namespace Game
