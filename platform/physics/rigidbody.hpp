#pragma once
// A rigid body: the simulation moves its object (and the colliders attached to it) under
// gravity, drag, forces and contacts, once per fixed step.
//
// Contract:
// - The body's shape is made of the solid colliders on its object and on descendants without
//   a body of their own; trigger colliders ride along. A body without solid colliders still
//   moves (and its triggers still report contacts) but touches nothing.
// - Gravity is `Physics::gravity()` (0, -9.81, 0 by default) when `useGravity` is set.
// - Drag: each step multiplies the velocity by max(0, 1 - drag * dt) before forces apply;
//   `angularDrag` does the same for the angular velocity.
// - `AddForce`: see ForceMode. Force and Acceleration act at the next fixed step (and then
//   are spent); Impulse and VelocityChange change the velocity at once.
// - Kinematic bodies are not simulated: they follow their transform (or `MovePosition`),
//   push dynamic bodies and ignore forces.
// - Setting the object's transform teleports the body (velocity kept).
// - Constraints freeze movement or rotation along world axes.
// - Disabling or removing the component takes the body out of the world (its velocity is
//   lost); its colliders stay where they are, as static colliders.
//
//   {"type": "Rigidbody", "mass": 1, "drag": 0, "useGravity": true, "isKinematic": false}

#include <cstddef>
#include <span>

#include "platform/physics/physics_types.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

class PhysicsSystem;

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return _properties.mass; }
    // Values below 1e-7 are taken as 1e-7.
    void SetMass(float mass);
    float drag() const { return _properties.drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _properties.angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return _properties.useGravity; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return _properties.isKinematic; }
    void SetIsKinematic(bool isKinematic);
    RigidbodyConstraints constraints() const { return _properties.constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Zero while the body is not in the world.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // `force` in the body's own axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // The body's placement (its object's while it is not in the world).
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body and its object now (kinematic bodies push what they meet on the way).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- For the physics system --------------------------------------------------------------
    BodyHandle handle() const { return _handle; }
    bool inWorld() const { return _system != nullptr; }
    // Teleports the body when its transform moved, and re-sends changed fields.
    void SyncToWorld();
    // Moves the object to where the last step put the body.
    void WriteBack();

private:
    friend class PhysicsSystem;

    BodyProperties CurrentProperties() const;
    void PushProperties();
    void AttachColliders();
    void Unlink();

    // What the sync before every step and the write-back after it read, together.
    PhysicsSystem* _system = nullptr;  // while the body is in the simulation
    // Its object (a component's never changes), kept here so that the sync finds it among these
    // fields, not in the component's own.
    GameObject* _object = nullptr;
    BodyHandle _handle{};
    std::uint64_t _syncedStamp = 0;
    BodyProperties _pushed{};
    BodyProperties _properties{};

    PhysicsSystem* _parked = nullptr;  // while disabled: the system that keeps its body
    std::size_t _systemIndex = 0;
};

}  // namespace Platform
