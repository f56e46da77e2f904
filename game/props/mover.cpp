/*
 * Starts a linear back-and-forth tween in Awake, with its direction optionally picked at random.
 */
#include "game/props/mover.hpp"

#include "platform/core/random.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Mover, "Mover")

namespace Game {

using namespace Platform;

void Mover::Awake() {
    _end = movement;
    // The random number is drawn just when `randomInvert` is set; 0.5 or less turns (0, 2, 0) into
    // (0, -2, 0).
    if (randomInvert && Random::Value() <= 0.5f) _end = -movement;
    _tween = Tween::LocalMove(gameObject(), _end, moveDuration, Ease::Linear, -1, LoopType::Yoyo);
}

void Mover::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("moveDuration", moveDuration);
    visitor.Field("movement", movement);
    visitor.Field("randomInvert", randomInvert);
}

}  // namespace Game
