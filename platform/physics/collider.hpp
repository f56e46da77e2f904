#pragma once
// Base of every collider component: a shape on its game object that queries find, that blocks
// character movers and bodies, or that, as a trigger, reports objects entering it.
//
// Contract:
// - A collider is in the physics world while it is enabled on an object active in the
//   hierarchy. It follows its object's world position, rotation and scale: moved transforms
//   are picked up before every fixed physics step (and by `Physics::SyncTransforms`), so a
//   query made right after moving an object still sees it where the last step left it.
// - Its layer is its object's layer; its body is the nearest `Rigidbody` on its object or an
//   ancestor (decided when the collider or the body is enabled).
// - Trigger contacts: after each fixed step, every pair (a trigger and any other collider or
//   mover, on layers that collide) that began to overlap raises `OnTriggerEnter(other)` on
//   the components of both objects, once, until the two separate again.
// - Handles from queries (`Collider*`) stay valid until the collider is destroyed, at the end
//   of the frame at the earliest; keep a `Ref<Collider>` to hold on to one longer.

#include <cstddef>

#include "platform/physics/physics_types.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return _isTrigger; }
    // Character movers ignore this: they are always solid.
    void SetIsTrigger(bool isTrigger);

    // World-space box around the shape; zero size at the object's position while the collider
    // is not in the world.
    Bounds bounds() const;
    // The body this collider moves with, or nullptr.
    Rigidbody* attachedRigidbody() const { return _attached.Get(); }
    // Where the shape sits in its object's local space.
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);

    void VisitFields(FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- For the physics system --------------------------------------------------------------
    ColliderHandle handle() const { return _handle; }
    bool inWorld() const { return _system != nullptr && _enabledInWorld; }
    // Pushes transform, layer and field changes to the world; no work when nothing changed.
    void SyncToWorld();

protected:
    Collider() = default;

    // The shape the collider's fields describe, in its object's local space.
    virtual ShapeParams Shape() const = 0;
    // Called after the collider entered the world (characters push their parameters here).
    virtual void OnEnteredWorld() {}
    // Re-sends the shape after a field changed through a setter. Subclasses change what
    // `Shape()` returns only through setters that call this and through `VisitFields`, which
    // must call `FieldsVisited()`: the world is told about nothing else.
    void ShapeChanged();
    // Fields may have been written through a visitor (now or, for a visitor that collects them
    // first, right after it returns): the next sync compares them with what the world has.
    void FieldsVisited() { _fieldsVisited = true; }
    // Sets a length of the shape (negative and non-finite values count as 0) and re-sends it.
    void SetLength(float& field, float length);
    static float NonNegative(float value);
    PhysicsWorld* world() const;
    // Pose of the object now (world position, rotation, lossy scale); cleans the transform.
    Pose CurrentPose() const;
    // Records the transform's current state as synchronised.
    void AdoptTransform();
    // The object's transform, found beside the sync's fields (while in the world).
    Transform& SyncedTransform() const;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;

    void EnterWorld();
    void AttachToBody();
    void Unlink();  // the system is going away

    // What the physics system's sync before every step reads, together: it visits every
    // collider, and a crowd's are far apart.
    PhysicsSystem* _system = nullptr;
    // Its object (a component's never changes), kept here so that the sync finds it among the
    // above, not in the component's own fields.
    GameObject* _object = nullptr;
    ColliderHandle _handle{};
    std::uint64_t _syncedStamp = 0;
    int _syncedLayer = 0;
    bool _enabledInWorld = false;
    bool _fieldsVisited = false;
    bool _syncedTrigger = false;

    std::size_t _systemIndex = 0;
    ShapeParams _syncedShape{};
    Ref<Rigidbody> _attached;

    bool _isTrigger = false;

protected:
    // Read by `Shape()` and visited by the subclasses, in the order of their fields.
    Vector3 _center{0.0f, 0.0f, 0.0f};
};

// What the capsule collider and the character mover share: a capsule `height` long end to end
// and `radius` wide around `center`.
class CapsuleShapedCollider : public Collider {
public:
    float radius() const { return _radius; }
    void SetRadius(float radius) { SetLength(_radius, radius); }
    float height() const { return _height; }
    void SetHeight(float height) { SetLength(_height, height); }

protected:
    CapsuleShapedCollider() = default;

    float _radius = 0.5f;
    float _height = 2.0f;
};

}  // namespace Platform
