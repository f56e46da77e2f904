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

float NonNegative(float value) { return std::isfinite(value) ? std::max(0.0f, value) : 0.0f; }

bool SameParams(const CharacterParams& a, const CharacterParams& b) {
    return a.skinWidth == b.skinWidth && a.slopeLimit == b.slopeLimit && a.stepOffset == b.stepOffset;
}

}  // namespace

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsWorld* w = world();
    if (w == nullptr || !inWorld()) {
        velocity_ = Math::Zero;
        flags_ = CollisionFlags::None;
        return flags_;
    }
    // Start from where the object is now, not where the last step saw it.
    SyncToWorld();
    if (!SameParams(Params(), pushed_)) PushParams();
    const Vector3 before = w->GetColliderPose(handle()).position;
    const CharacterMoveResult result = w->MoveCharacter(handle(), motion);
    Transform& t = transform();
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
    velocity_ = dt > 0.0f ? (result.position - before) / dt : Math::Zero;
    flags_ = result.flags;
    return flags_;
}

void CharacterController::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = NonNegative(radius);
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height_ = NonNegative(height);
    ShapeChanged();
}

void CharacterController::SetSkinWidth(float skinWidth) {
    skinWidth_ = NonNegative(skinWidth);
    PushParams();
}

void CharacterController::SetSlopeLimit(float degrees) {
    slopeLimit_ = std::isfinite(degrees) ? std::clamp(degrees, 0.0f, 180.0f) : 45.0f;
    PushParams();
}

void CharacterController::SetStepOffset(float stepOffset) {
    stepOffset_ = NonNegative(stepOffset);
    PushParams();
}

void CharacterController::VisitFields(FieldVisitor& visitor) {
    // Not Collider::VisitFields: a character mover is never a trigger.
    Component::VisitFields(visitor);
    FieldsVisited();
    visitor.Field("center", center_);
    visitor.Field("radius", radius_);
    visitor.Field("height", height_);
    visitor.Field("skinWidth", skinWidth_);
    visitor.Field("slopeLimit", slopeLimit_);
    visitor.Field("stepOffset", stepOffset_);
}

ShapeParams CharacterController::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Character;
    shape.center = center_;
    shape.radius = NonNegative(radius_);
    shape.height = NonNegative(height_);
    return shape;
}

CharacterParams CharacterController::Params() const {
    CharacterParams params;
    params.skinWidth = NonNegative(skinWidth_);
    params.slopeLimit = std::isfinite(slopeLimit_) ? std::clamp(slopeLimit_, 0.0f, 180.0f) : 45.0f;
    params.stepOffset = NonNegative(stepOffset_);
    return params;
}

void CharacterController::PushParams() {
    pushed_ = Params();
    if (PhysicsWorld* w = world()) w->SetCharacterParams(handle(), pushed_);
}

void CharacterController::OnEnteredWorld() { PushParams(); }

}  // namespace Platform
