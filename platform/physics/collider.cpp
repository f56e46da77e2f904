#include "platform/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"

ZH_REGISTER_TYPE(Platform::Collider, "Collider")
ZH_REGISTER_TYPE(Platform::BoxCollider, "BoxCollider", Platform::Collider)
ZH_REGISTER_TYPE(Platform::SphereCollider, "SphereCollider", Platform::Collider)
ZH_REGISTER_TYPE(Platform::CapsuleCollider, "CapsuleCollider", Platform::Collider)

namespace Platform {

namespace {

bool SameShape(const ShapeParams& a, const ShapeParams& b) {
    return a.type == b.type && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

float NonNegative(float value) { return std::isfinite(value) ? std::max(0.0f, value) : 0.0f; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
    // Normally OnDestroy has taken it out already; this covers objects freed without hooks.
    if (system_ != nullptr) {
        system_->world().DestroyCollider(handle_);
        system_->Remove(*this);
    }
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (Shape().type == ShapeType::Character) return;  // movers are always solid
    isTrigger_ = isTrigger;
    if (PhysicsWorld* w = world()) {
        w->SetColliderTrigger(handle_, isTrigger);
        syncedTrigger_ = isTrigger;
    }
}

Bounds Collider::bounds() const {
    if (inWorld()) return system_->world().ColliderBounds(handle_);
    return {transform().position(), Math::Zero};
}

void Collider::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    FieldsVisited();
    visitor.Field("isTrigger", isTrigger_);
}

PhysicsWorld* Collider::world() const { return system_ != nullptr ? &system_->world() : nullptr; }

Pose Collider::CurrentPose() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

void Collider::AdoptTransform() {
    (void)transform().position();  // reading cleans the transform, so its next change is seen
    syncedStamp_ = transform().changeStamp();
}

void Collider::EnterWorld() {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return;
    system_ = system;
    ColliderDesc desc;
    desc.shape = Shape();
    desc.pose = CurrentPose();
    desc.layer = gameObject().layer();
    desc.isTrigger = isTrigger_;
    desc.enabled = true;
    desc.group = gameObject().GetInstanceID();
    desc.owner = this;
    handle_ = system->world().CreateCollider(desc);
    syncedShape_ = desc.shape;
    syncedLayer_ = desc.layer;
    syncedTrigger_ = isTrigger_;
    AdoptTransform();
    system->Add(*this);
    enabledInWorld_ = true;
    OnEnteredWorld();
}

// Awake again means a pooled clone coming back: the collider it kept takes the place in the
// creation order that a new one would.
void Collider::Awake() {
    if (system_ != nullptr) system_->world().RenewCollider(handle_);
}

void Collider::OnEnable() {
    if (system_ == nullptr) {
        EnterWorld();
    } else {
        syncedStamp_ = 0;  // moved while disabled, perhaps
        system_->world().SetColliderEnabled(handle_, true);
        enabledInWorld_ = true;
        SyncToWorld();
    }
    AttachToBody();
}

void Collider::AttachToBody() {
    if (system_ == nullptr || Shape().type == ShapeType::Character) return;
    Rigidbody* body = gameObject().GetComponentInParent<Rigidbody>();
    if (body != nullptr && !body->inWorld()) body = nullptr;
    if (body == attached_.Get() && body != nullptr) return;
    system_->world().AttachCollider(handle_, body != nullptr ? body->handle() : BodyHandle{});
    attached_ = body;
}

void Collider::OnDisable() {
    if (system_ == nullptr) return;
    system_->world().SetColliderEnabled(handle_, false);
    enabledInWorld_ = false;
}

void Collider::OnDestroy() {
    if (system_ == nullptr) return;
    system_->world().DestroyCollider(handle_);
    system_->Remove(*this);
    system_ = nullptr;
    handle_ = {};
    enabledInWorld_ = false;
    attached_.Reset();
}

void Collider::Unlink() {
    system_ = nullptr;
    handle_ = {};
    enabledInWorld_ = false;
    attached_.Reset();
}

void Collider::ShapeChanged() {
    PhysicsWorld* w = world();
    if (w == nullptr) return;
    syncedShape_ = Shape();
    w->SetColliderShape(handle_, syncedShape_);
}

void Collider::SyncToWorld() {
    if (system_ == nullptr) return;
    PhysicsWorld& w = system_->world();
    // Shape and trigger fields change through setters, which tell the world at once, or through
    // a visitor: only after a visit can they differ from what the world has.
    if (fieldsVisited_) {
        fieldsVisited_ = false;
        const ShapeParams shape = Shape();
        if (!SameShape(shape, syncedShape_)) {
            syncedShape_ = shape;
            w.SetColliderShape(handle_, shape);
        }
        if (isTrigger_ != syncedTrigger_) {
            syncedTrigger_ = isTrigger_;
            w.SetColliderTrigger(handle_, isTrigger_);
        }
    }
    const GameObject& object = gameObject();
    const int layer = object.layer();
    if (layer != syncedLayer_) {
        syncedLayer_ = layer;
        w.SetColliderLayer(handle_, layer);
    }
    if (object.transform().changeStamp() != syncedStamp_) {
        w.SetColliderPose(handle_, CurrentPose());
        AdoptTransform();
    }
}

// ---------------------------------------------------------------------------------------------
// BoxCollider

void BoxCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    size_ = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", center_);
    visitor.Field("size", size_);
}

ShapeParams BoxCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Box;
    shape.center = center_;
    shape.size = glm::abs(size_);
    return shape;
}

// ---------------------------------------------------------------------------------------------
// SphereCollider

void SphereCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius);
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", center_);
    visitor.Field("radius", radius_);
}

ShapeParams SphereCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Sphere;
    shape.center = center_;
    shape.radius = NonNegative(radius_);
    return shape;
}

// ---------------------------------------------------------------------------------------------
// CapsuleCollider

void CapsuleCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = NonNegative(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    direction_ = direction >= 0 && direction < 3 ? direction : 1;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", center_);
    visitor.Field("radius", radius_);
    visitor.Field("height", height_);
    visitor.Field("direction", direction_);
}

ShapeParams CapsuleCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Capsule;
    shape.center = center_;
    shape.radius = NonNegative(radius_);
    shape.height = NonNegative(height_);
    shape.direction = direction_ >= 0 && direction_ < 3 ? direction_ : 1;
    return shape;
}

}  // namespace Platform
