#include "platform/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/time.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"

ZH_REGISTER_TYPE(Platform::CharacterController, "CharacterController", Platform::Collider)

namespace Platform {

namespace {

bool SameParams(const CharacterParams& a, const CharacterParams& b) {
    return a.skinWidth == b.skinWidth && a.slopeLimit == b.slopeLimit && a.stepOffset == b.stepOffset;
}

}  // namespace

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsWorld* w = world();
    if (w == nullptr || !inWorld()) {
        _velocity = Math::ZERO;
        _flags = CollisionFlags::None;
        return _flags;
    }
    // Start from where the object is now, not where the last step saw it.
    SyncToWorld();
    if (!SameParams(Params(), _pushed)) PushParams();
    const Vector3 before = w->GetColliderPose(handle()).position;
    const CharacterMoveResult result = w->MoveCharacter(handle(), motion);
    Transform& t = SyncedTransform();
    if (result.position == before) {
        AdoptTransform();
    } else {
        t.SetPosition(result.position);
        // An object without a parent is now exactly where the mover is, so the next sync finds
        // the pose the world has already and changes nothing: adopting the transform here would
        // only compute its world placement for nobody (a crowd turns right after moving, and
        // whoever reads the placement next computes it again). A child's position went through
        // its parent's placement and may be off by a rounding: the mover's own is kept.
        if (t.parent() != nullptr) AdoptTransform();
    }
    const float dt = Time::deltaTime();
    _velocity = dt > 0.0f ? (result.position - before) / dt : Math::ZERO;
    _flags = result.flags;
    return _flags;
}

void CharacterController::SetSkinWidth(float skinWidth) {
    _skinWidth = NonNegative(skinWidth);
    PushParams();
}

void CharacterController::SetSlopeLimit(float degrees) {
    _slopeLimit = std::isfinite(degrees) ? std::clamp(degrees, 0.0f, 180.0f) : 45.0f;
    PushParams();
}

void CharacterController::SetStepOffset(float stepOffset) {
    _stepOffset = NonNegative(stepOffset);
    PushParams();
}

void CharacterController::VisitFields(FieldVisitor& visitor) {
    // Not Collider::VisitFields: a character mover is never a trigger.
    Component::VisitFields(visitor);
    FieldsVisited();
    visitor.Field("center", _center);
    visitor.Field("radius", _radius);
    visitor.Field("height", _height);
    visitor.Field("skinWidth", _skinWidth);
    visitor.Field("slopeLimit", _slopeLimit);
    visitor.Field("stepOffset", _stepOffset);
}

ShapeParams CharacterController::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Character;
    shape.center = _center;
    shape.radius = NonNegative(_radius);
    shape.height = NonNegative(_height);
    return shape;
}

CharacterParams CharacterController::Params() const {
    CharacterParams params;
    params.skinWidth = NonNegative(_skinWidth);
    params.slopeLimit = std::isfinite(_slopeLimit) ? std::clamp(_slopeLimit, 0.0f, 180.0f) : 45.0f;
    params.stepOffset = NonNegative(_stepOffset);
    return params;
}

void CharacterController::PushParams() {
    _pushed = Params();
    if (PhysicsWorld* w = world()) w->SetCharacterParams(handle(), _pushed);
}

void CharacterController::OnEnteredWorld() { PushParams(); }

}  // namespace Platform
