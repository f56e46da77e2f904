/*
 * Adds a step each frame to stored Euler angles and writes them out as the local rotation; Start
 * seeds the angles, and Update re-reads them only when the rotation differs from its last write.
 */
#include "game/props/rotator.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Rotator, "Rotator")

namespace Game {

using namespace Platform;

void Rotator::Start() {
    _euler = transform().localEulerAngles();
    _applied = transform().localRotation();
}

void Rotator::Update() {
    const Vector3 step = rotateAxis * (speed * Time::deltaTime());
    if (step == Math::ZERO) return;
    Transform& placement = transform();
    if (placement.localRotation() != _applied) _euler = placement.localEulerAngles();
    _euler += step;
    placement.SetLocalEulerAngles(_euler);
    // Read back after writing, so the next comparison uses the form the transform stores.
    _applied = placement.localRotation();
}

void Rotator::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("rotateAxis", rotateAxis);
    visitor.Field("speed", speed);
}

}  // namespace Game
