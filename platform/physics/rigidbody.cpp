/*
 * Keeps one body in the physics world in step with the game object that carries it. OnEnable
 * creates the body, or wakes the one an earlier disable kept, and takes over the colliders below
 * the object; OnDisable parks the body again. While enabled, SyncToWorld carries changed settings
 * and outside moves into the world, and WriteBack brings the body's pose back to the transform.
 * `_pushed` and `_syncedStamp` remember what both sides last agreed on, so unchanged data is not
 * sent again.
 */
#include "platform/physics/rigidbody.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/game_object.hpp"

ZH_REGISTER_TYPE(Platform::Rigidbody, "Rigidbody")

namespace Platform {

namespace {

// Each axis has its own bit and the last three names are sums of them: FreezePosition is 1 + 2 + 4
// = 7, FreezeRotation is 8 + 16 + 32 = 56, and FreezeAll is 7 + 56 = 63.
constexpr EnumEntry CONSTRAINT_NAMES[] = {
    {"None", 0},
    {"FreezePositionX", 1 << 0},
    {"FreezePositionY", 1 << 1},
    {"FreezePositionZ", 1 << 2},
    {"FreezeRotationX", 1 << 3},
    {"FreezeRotationY", 1 << 4},
    {"FreezeRotationZ", 1 << 5},
    {"FreezePosition", 7},
    {"FreezeRotation", 56},
    {"FreezeAll", 63},
};

bool SameProperties(const BodyProperties& a, const BodyProperties& b) {
    return a.mass == b.mass && a.drag == b.drag && a.angularDrag == b.angularDrag &&
           a.useGravity == b.useGravity && a.isKinematic == b.isKinematic && a.constraints == b.constraints &&
           a.layer == b.layer && a.group == b.group;
}

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// The argument only selects the overload; its value is not read.
std::span<const EnumEntry> DescribeEnum(RigidbodyConstraints) { return CONSTRAINT_NAMES; }

// At most one of the two pointers is set, since OnEnable and OnDisable swap them. After OnDestroy
// or Unlink both are null and nothing is left to release here.
Rigidbody::~Rigidbody() {
    if (_system != nullptr) {
        _system->world().DestroyBody(_handle);
        _system->Remove(*this);
    } else if (_parked != nullptr) {
        _parked->world().DestroyBody(_handle);
        _parked->Remove(*this);
    }
}

void Rigidbody::SetMass(float mass) {
    // NaN and infinity become 1, while zero and negative masses rise to 1e-7, so the stored mass
    // stays above zero.
    _properties.mass = std::max(1e-7f, Finite(mass, 1.0f));
    PushProperties();
}

void Rigidbody::SetDrag(float drag) {
    _properties.drag = std::max(0.0f, Finite(drag, 0.0f));
    PushProperties();
}

void Rigidbody::SetAngularDrag(float drag) {
    // A non-finite value falls back to 0.05, but a negative one is clamped to 0: NaN gives 0.05,
    // -2 gives 0.
    _properties.angularDrag = std::max(0.0f, Finite(drag, 0.05f));
    PushProperties();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _properties.useGravity = useGravity;
    PushProperties();
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    _properties.isKinematic = isKinematic;
    PushProperties();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _properties.constraints = constraints;
    PushProperties();
}

// Velocity lives only in the world: without an enabled body it reads as zero, and setting it is
// dropped, not stored for later.
Vector3 Rigidbody::velocity() const {
    return _system != nullptr ? _system->world().GetBodyVelocity(_handle) : Math::ZERO;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (_system != nullptr) _system->world().SetBodyVelocity(_handle, velocity);
}

Vector3 Rigidbody::angularVelocity() const {
    return _system != nullptr ? _system->world().GetBodyAngularVelocity(_handle) : Math::ZERO;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (_system != nullptr) _system->world().SetBodyAngularVelocity(_handle, velocity);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (_system != nullptr) _system->world().AddBodyForce(_handle, force, mode);
}

// The force is given in the body's own axes, so the current rotation turns it into world axes
// first.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (_system != nullptr) _system->world().AddBodyTorque(_handle, torque, mode);
}

// While enabled this is the body's pose, which can differ from the transform until WriteBack has
// run.
Vector3 Rigidbody::position() const {
    return _system != nullptr ? _system->world().GetBodyPose(_handle).position : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return _system != nullptr ? _system->world().GetBodyPose(_handle).rotation : transform().rotation();
}

// The move goes through the transform, whose new stamp makes SyncToWorld send the pose at once.
// While disabled only the object moves, and OnEnable picks the pose up from there.
void Rigidbody::MovePosition(const Vector3& position) {
    transform().SetPosition(position);
    SyncToWorld();
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    transform().SetRotation(rotation);
    SyncToWorld();
}

void Rigidbody::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("mass", _properties.mass);
    visitor.Field("drag", _properties.drag);
    visitor.Field("angularDrag", _properties.angularDrag);
    visitor.Field("useGravity", _properties.useGravity);
    visitor.Field("isKinematic", _properties.isKinematic);
    visitor.Field("constraints", _properties.constraints);
}

// Layer and group are read from the object on each call, which is how SyncToWorld notices a layer
// change. `_object` must be set, so OnEnable assigns it before calling this.
BodyProperties Rigidbody::CurrentProperties() const {
    BodyProperties p = _properties;
    p.layer = _object->layer();
    p.group = _object->GetInstanceID();
    return p;
}

void Rigidbody::PushProperties() {
    // While disabled the setters only store their value; the next OnEnable passes it on.
    if (_system == nullptr) return;
    _pushed = CurrentProperties();
    _system->world().SetBodyProperties(_handle, _pushed);
}

void Rigidbody::OnEnable() {
    if (_system != nullptr) return;
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return;
    _object = &gameObject();
    const Transform& t = transform();
    _pushed = CurrentProperties();
    const Pose pose{t.position(), t.rotation(), Math::ONE};
    if (_parked == system && system->world().IsValid(_handle)) {
        // Back from a disable: the body it kept comes back as a new one would.
        system->world().EnableBody(_handle, pose, _pushed);
    } else {
        _handle = system->world().CreateBody(pose, _pushed);
    }
    _system = system;
    _parked = nullptr;
    (void)t.position();
    _syncedStamp = t.changeStamp();
    system->Add(*this);
    AttachColliders();
}

namespace {

// The colliders of a body's subtree, gathered into one list that keeps its capacity: enabling
// and disabling bodies (pooled objects) allocates nothing.
std::vector<Collider*>& SubtreeColliders(const GameObject& root) {
    // One list serves all bodies, so the reference holds only until the next call, and a loop over
    // it must not lead to another one.
    static std::vector<Collider*> colliders;
    colliders.clear();
    root.GetComponentsInChildren(colliders, true);
    return colliders;
}

}  // namespace

void Rigidbody::AttachColliders() {
    for (Collider* collider : SubtreeColliders(gameObject())) {
        // The subtree can hold another Rigidbody with colliders of its own; the upward lookup
        // leaves those to it.
        if (collider->inWorld() && collider->gameObject().GetComponentInParent<Rigidbody>() == this) {
            collider->AttachToBody();
        }
    }
}

void Rigidbody::OnDisable() {
    if (_system == nullptr) return;
    // The colliders stay where they are, as static ones, until a body takes them again.
    for (Collider* collider : SubtreeColliders(gameObject())) {
        // Colliders attached to another body keep their link.
        if (collider->_attached.Get() == this) collider->_attached.Reset();
    }
    // The body is kept, out of the simulation, for the next enable.
    _system->world().DisableBody(_handle);
    _system->Park(*this);
    _parked = _system;
    _system = nullptr;
}

void Rigidbody::OnDestroy() {
    // Parks a body that is still enabled, so a single path below destroys it. A body that was
    // never enabled has neither pointer set and passes straight through.
    OnDisable();
    if (_parked != nullptr) {
        _parked->world().DestroyBody(_handle);
        _parked->Remove(*this);
    }
    _parked = nullptr;
    _handle = {};
}

// Forgets the world without calling into it, so the destructor will not touch the body afterwards.
void Rigidbody::Unlink() {
    _system = nullptr;
    _parked = nullptr;
    _handle = {};
}

void Rigidbody::SyncToWorld() {
    if (_system == nullptr) return;
    const BodyProperties current = CurrentProperties();
    if (!SameProperties(current, _pushed)) {
        _pushed = current;
        _system->world().SetBodyProperties(_handle, current);
    }
    const Transform& t = _object->transform();
    // Only a transform changed since the last sync moves the body; otherwise an old pose would
    // overwrite what the simulation has done.
    if (t.changeStamp() != _syncedStamp) {
        _system->world().SetBodyPose(_handle, t.position(), t.rotation());
        _syncedStamp = t.changeStamp();
    }
}

void Rigidbody::WriteBack() {
    if (_system == nullptr) return;
    const Pose pose = _system->world().GetBodyPose(_handle);
    Transform& t = _object->transform();
    // A body at rest leaves its object (and everything below it) untouched.
    if (pose.position != t.position() || pose.rotation != t.rotation()) {
        t.SetPositionAndRotation(pose.position, pose.rotation);
        (void)t.position();
    }
    // Taken after the write, so the next SyncToWorld does not mistake the simulation's own result
    // for an outside move.
    _syncedStamp = t.changeStamp();
}

}  // namespace Platform
