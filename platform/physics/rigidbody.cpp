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

constexpr EnumEntry kConstraintNames[] = {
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

std::span<const EnumEntry> DescribeEnum(RigidbodyConstraints) { return kConstraintNames; }

Rigidbody::~Rigidbody() {
    if (system_ != nullptr) {
        system_->world().DestroyBody(handle_);
        system_->Remove(*this);
    } else if (parked_ != nullptr) {
        parked_->world().DestroyBody(handle_);
        parked_->Remove(*this);
    }
}

void Rigidbody::SetMass(float mass) {
    properties_.mass = std::max(1e-7f, Finite(mass, 1.0f));
    PushProperties();
}

void Rigidbody::SetDrag(float drag) {
    properties_.drag = std::max(0.0f, Finite(drag, 0.0f));
    PushProperties();
}

void Rigidbody::SetAngularDrag(float drag) {
    properties_.angularDrag = std::max(0.0f, Finite(drag, 0.05f));
    PushProperties();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    properties_.useGravity = useGravity;
    PushProperties();
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    properties_.isKinematic = isKinematic;
    PushProperties();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    properties_.constraints = constraints;
    PushProperties();
}

Vector3 Rigidbody::velocity() const {
    return system_ != nullptr ? system_->world().GetBodyVelocity(handle_) : Math::Zero;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (system_ != nullptr) system_->world().SetBodyVelocity(handle_, velocity);
}

Vector3 Rigidbody::angularVelocity() const {
    return system_ != nullptr ? system_->world().GetBodyAngularVelocity(handle_) : Math::Zero;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (system_ != nullptr) system_->world().SetBodyAngularVelocity(handle_, velocity);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (system_ != nullptr) system_->world().AddBodyForce(handle_, force, mode);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (system_ != nullptr) system_->world().AddBodyTorque(handle_, torque, mode);
}

Vector3 Rigidbody::position() const {
    return system_ != nullptr ? system_->world().GetBodyPose(handle_).position : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return system_ != nullptr ? system_->world().GetBodyPose(handle_).rotation : transform().rotation();
}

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
    visitor.Field("mass", properties_.mass);
    visitor.Field("drag", properties_.drag);
    visitor.Field("angularDrag", properties_.angularDrag);
    visitor.Field("useGravity", properties_.useGravity);
    visitor.Field("isKinematic", properties_.isKinematic);
    visitor.Field("constraints", properties_.constraints);
}

BodyProperties Rigidbody::CurrentProperties() const {
    BodyProperties p = properties_;
    p.layer = gameObject().layer();
    p.group = gameObject().GetInstanceID();
    return p;
}

void Rigidbody::PushProperties() {
    if (system_ == nullptr) return;
    pushed_ = CurrentProperties();
    system_->world().SetBodyProperties(handle_, pushed_);
}

void Rigidbody::OnEnable() {
    if (system_ != nullptr) return;
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return;
    const Transform& t = transform();
    pushed_ = CurrentProperties();
    const Pose pose{t.position(), t.rotation(), Math::One};
    if (parked_ == system && system->world().IsValid(handle_)) {
        // Back from a disable: the body it kept comes back as a new one would.
        system->world().EnableBody(handle_, pose, pushed_);
    } else {
        handle_ = system->world().CreateBody(pose, pushed_);
    }
    system_ = system;
    parked_ = nullptr;
    (void)t.position();
    syncedStamp_ = t.changeStamp();
    system->Add(*this);
    AttachColliders();
}

namespace {

// The colliders of a body's subtree, gathered into one list that keeps its capacity: enabling
// and disabling bodies (pooled objects) allocates nothing.
std::vector<Collider*>& SubtreeColliders(const GameObject& root) {
    static std::vector<Collider*> colliders;
    colliders.clear();
    root.GetComponentsInChildren(colliders, true);
    return colliders;
}

}  // namespace

void Rigidbody::AttachColliders() {
    for (Collider* collider : SubtreeColliders(gameObject())) {
        if (collider->inWorld() && collider->gameObject().GetComponentInParent<Rigidbody>() == this) {
            collider->AttachToBody();
        }
    }
}

void Rigidbody::OnDisable() {
    if (system_ == nullptr) return;
    // The colliders stay where they are, as static ones, until a body takes them again.
    for (Collider* collider : SubtreeColliders(gameObject())) {
        if (collider->attached_.Get() == this) collider->attached_.Reset();
    }
    // The body is kept, out of the simulation, for the next enable.
    system_->world().DisableBody(handle_);
    system_->Park(*this);
    parked_ = system_;
    system_ = nullptr;
}

void Rigidbody::OnDestroy() {
    OnDisable();
    if (parked_ != nullptr) {
        parked_->world().DestroyBody(handle_);
        parked_->Remove(*this);
    }
    parked_ = nullptr;
    handle_ = {};
}

void Rigidbody::Unlink() {
    system_ = nullptr;
    parked_ = nullptr;
    handle_ = {};
}

void Rigidbody::SyncToWorld() {
    if (system_ == nullptr) return;
    const BodyProperties current = CurrentProperties();
    if (!SameProperties(current, pushed_)) {
        pushed_ = current;
        system_->world().SetBodyProperties(handle_, current);
    }
    const Transform& t = transform();
    if (t.changeStamp() != syncedStamp_) {
        system_->world().SetBodyPose(handle_, t.position(), t.rotation());
        syncedStamp_ = t.changeStamp();
    }
}

void Rigidbody::WriteBack() {
    if (system_ == nullptr) return;
    const Pose pose = system_->world().GetBodyPose(handle_);
    Transform& t = transform();
    // A body at rest leaves its object (and everything below it) untouched.
    if (pose.position != t.position() || pose.rotation != t.rotation()) {
        t.SetPositionAndRotation(pose.position, pose.rotation);
        (void)t.position();
    }
    syncedStamp_ = t.changeStamp();
}

}  // namespace Platform
