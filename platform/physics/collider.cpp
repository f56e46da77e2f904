/*
 * Keeps collider components and their counterparts in the physics world in step. Enabling a
 * component for the first time creates the world collider from its shape, pose, layer and trigger
 * flag, and later disabling only switches that collider off, so its handle lasts until
 * destruction. Setters push shape and trigger changes at once, while SyncToWorld compares the
 * remaining state with the `_synced` copies and sends what differs. The box, sphere and capsule
 * classes supply Shape(), which cleans up raw field values before the world sees them.
 */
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

// Compares floats exactly, so even the smallest edit counts as a different shape and is sent
// again.
bool SameShape(const ShapeParams& a, const ShapeParams& b) {
    return a.type == b.type && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
    // Normally OnDestroy has taken it out already; this covers objects freed without hooks.
    if (_system != nullptr) {
        _system->world().DestroyCollider(_handle);
        _system->Remove(*this);
    }
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (Shape().type == ShapeType::Character) return;  // movers are always solid
    _isTrigger = isTrigger;
    // Outside the world only the field is stored, and EnterWorld passes it on later.
    if (PhysicsWorld* w = world()) {
        w->SetColliderTrigger(_handle, isTrigger);
        _syncedTrigger = isTrigger;
    }
}

Bounds Collider::bounds() const {
    // A disabled collider still has its system and handle but fails inWorld(), so it gets the
    // zero-size box below.
    if (inWorld()) return _system->world().ColliderBounds(_handle);
    return {transform().position(), Math::ZERO};
}

void Collider::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    FieldsVisited();
    visitor.Field("isTrigger", _isTrigger);
}

// Non-null while the collider is merely disabled too, so setters keep updating the world's copy in
// that state.
PhysicsWorld* Collider::world() const { return _system != nullptr ? &_system->world() : nullptr; }

// Needs `_object`, which EnterWorld sets; calling this earlier would dereference null.
Transform& Collider::SyncedTransform() const { return _object->transform(); }

Pose Collider::CurrentPose() const {
    const Transform& t = SyncedTransform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

void Collider::AdoptTransform() {
    const Transform& t = SyncedTransform();
    (void)t.position();  // reading cleans the transform, so its next change is seen
    _syncedStamp = t.changeStamp();
}

// Does nothing when no physics system exists; `_system` then stays null and the next OnEnable
// tries again.
void Collider::EnterWorld() {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return;
    _system = system;
    // Must come before CurrentPose(), which reaches the transform through `_object`.
    _object = &gameObject();
    ColliderDesc desc;
    desc.shape = Shape();
    desc.pose = CurrentPose();
    desc.layer = gameObject().layer();
    desc.isTrigger = _isTrigger;
    desc.enabled = true;
    desc.group = gameObject().GetInstanceID();
    desc.owner = this;
    _handle = system->world().CreateCollider(desc);
    // Recording what the descriptor held keeps the next SyncToWorld from sending the same values
    // again.
    _syncedShape = desc.shape;
    _syncedLayer = desc.layer;
    _syncedTrigger = _isTrigger;
    AdoptTransform();
    system->Add(*this);
    _enabledInWorld = true;
    // Runs last, so an override finds a valid handle and a registered collider.
    OnEnteredWorld();
}

// Awake again means a pooled clone coming back: the collider it kept takes the place in the
// creation order that a new one would.
void Collider::Awake() {
    if (_system != nullptr) _system->world().RenewCollider(_handle);
}

void Collider::OnEnable() {
    // A system already set means the collider was only disabled: its world collider is switched
    // back on and brought up to date, not created twice.
    if (_system == nullptr) {
        EnterWorld();
    } else {
        _syncedStamp = 0;  // moved while disabled, perhaps
        _system->world().SetColliderEnabled(_handle, true);
        _enabledInWorld = true;
        SyncToWorld();
    }
    // Comes after EnterWorld because attaching needs the handle.
    AttachToBody();
}

void Collider::AttachToBody() {
    if (_system == nullptr || Shape().type == ShapeType::Character) return;
    Rigidbody* body = gameObject().GetComponentInParent<Rigidbody>();
    // A body that is not in the world has no usable handle, so the collider is treated as having
    // none.
    if (body != nullptr && !body->inWorld()) body = nullptr;
    // Skips only an unchanged, existing body. With no body the call below still runs and sends an
    // empty handle, which detaches the collider.
    if (body == _attached.Get() && body != nullptr) return;
    _system->world().AttachCollider(_handle, body != nullptr ? body->handle() : BodyHandle{});
    _attached = body;
}

// Keeps `_system`, `_handle` and `_attached`, which OnEnable relies on to resume.
void Collider::OnDisable() {
    if (_system == nullptr) return;
    _system->world().SetColliderEnabled(_handle, false);
    _enabledInWorld = false;
}

void Collider::OnDestroy() {
    if (_system == nullptr) return;
    _system->world().DestroyCollider(_handle);
    _system->Remove(*this);
    // Clearing this last link stops the destructor from destroying and removing the collider a
    // second time.
    _system = nullptr;
    _handle = {};
    _enabledInWorld = false;
    _attached.Reset();
}

// Drops the links without calling the world or the system. With `_system` null, later setters only
// store their fields, and OnDisable, OnDestroy and the destructor skip their world calls.
void Collider::Unlink() {
    _system = nullptr;
    _handle = {};
    _enabledInWorld = false;
    _attached.Reset();
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void Collider::SetLength(float& field, float length) {
    field = NonNegative(length);
    ShapeChanged();
}

// The finite test is what stops infinity, which max alone would let through: 0.5 stays 0.5, while
// -2, infinity and NaN all become 0.
float Collider::NonNegative(float value) { return std::isfinite(value) ? std::max(0.0f, value) : 0.0f; }

void Collider::ShapeChanged() {
    PhysicsWorld* w = world();
    if (w == nullptr) return;
    // Updating the copy here as well means a later field visit finds no difference and does not
    // resend the shape.
    _syncedShape = Shape();
    w->SetColliderShape(_handle, _syncedShape);
}

void Collider::SyncToWorld() {
    if (_system == nullptr) return;
    PhysicsWorld& w = _system->world();
    // Shape and trigger fields change through setters, which tell the world at once, or through
    // a visitor: only after a visit can they differ from what the world has.
    if (_fieldsVisited) {
        _fieldsVisited = false;
        const ShapeParams shape = Shape();
        if (!SameShape(shape, _syncedShape)) {
            _syncedShape = shape;
            w.SetColliderShape(_handle, shape);
        }
        if (_isTrigger != _syncedTrigger) {
            _syncedTrigger = _isTrigger;
            w.SetColliderTrigger(_handle, _isTrigger);
        }
    }
    const GameObject& object = *_object;
    const int layer = object.layer();
    // Layer changes have no setter here, so the layer is compared on every sync.
    if (layer != _syncedLayer) {
        _syncedLayer = layer;
        w.SetColliderLayer(_handle, layer);
    }
    if (object.transform().changeStamp() != _syncedStamp) {
        // The pose is sent before AdoptTransform records the stamp; otherwise the move would be
        // marked as done without reaching the world.
        w.SetColliderPose(_handle, CurrentPose());
        AdoptTransform();
    }
}

// ---------------------------------------------------------------------------------------------
// BoxCollider

void BoxCollider::SetSize(const Vector3& size) {
    // Mirrored sizes become positive: (-2, 1, 3) is stored as (2, 1, 3).
    _size = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", _center);
    visitor.Field("size", _size);
}

ShapeParams BoxCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Box;
    shape.center = _center;
    // Repeated here because a visitor can write `_size` without going through SetSize.
    shape.size = glm::abs(_size);
    return shape;
}

// ---------------------------------------------------------------------------------------------
// SphereCollider

void SphereCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", _center);
    visitor.Field("radius", _radius);
}

ShapeParams SphereCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Sphere;
    shape.center = _center;
    shape.radius = NonNegative(_radius);
    return shape;
}

// ---------------------------------------------------------------------------------------------
// CapsuleCollider

void CapsuleCollider::SetDirection(int direction) {
    // Accepts 0, 1 and 2; anything else, such as -1 or 3, falls back to 1.
    _direction = direction >= 0 && direction < 3 ? direction : 1;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& visitor) {
    Collider::VisitFields(visitor);
    visitor.Field("center", _center);
    visitor.Field("radius", _radius);
    visitor.Field("height", _height);
    visitor.Field("direction", _direction);
}

ShapeParams CapsuleCollider::Shape() const {
    ShapeParams shape;
    shape.type = ShapeType::Capsule;
    shape.center = _center;
    shape.radius = NonNegative(_radius);
    shape.height = NonNegative(_height);
    // Same fallback as the setter, for a direction written by a visitor. The field keeps its raw
    // value and only the returned shape is corrected.
    shape.direction = _direction >= 0 && _direction < 3 ? _direction : 1;
    return shape;
}

}  // namespace Platform
