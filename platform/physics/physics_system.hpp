#pragma once
// The engine system that runs the physics world: before each fixed step it pushes moved
// transforms and changed fields to the world, steps it, writes the bodies' new placements back
// to their objects and raises the step's trigger-enter notifications.
//
// Hosts list it among the engine's systems when they set the engine up
// (`engine.ListSystem<PhysicsSystem>()`); it is built on first use, and its world is configured
// from the physics settings asset then. Without it, colliders and bodies stay out of physics.

#include <cstddef>
#include <vector>

#include "platform/physics/physics_world.hpp"
#include "platform/scene/engine.hpp"

namespace Platform {

class Collider;
class Rigidbody;
class PhysicsSettings;

class PhysicsSystem final : public EngineSystem {
public:
    PhysicsSystem();
    explicit PhysicsSystem(const PhysicsSettings& settings);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The running engine's physics system (built now if it is listed and not built yet);
    // nullptr when no engine runs or it lists none.
    static PhysicsSystem* Current();

    PhysicsWorld& world() { return _world; }
    const PhysicsWorld& world() const { return _world; }

    void FixedStep(float dt) override;
    // Pushes every moved transform and changed field to the world now.
    void SyncTransforms();

    // The component that owns a body, or nullptr.
    Rigidbody* BodyOwner(BodyHandle body) const;

    // --- For the components ------------------------------------------------------------------
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    // A disabled body: no longer stepped, still owned (it comes back with `Add`).
    void Park(Rigidbody& body);

private:
    void RaiseTriggerEnters();

    PhysicsWorld _world;
    std::vector<Collider*> _colliders;
    std::vector<Rigidbody*> _bodies;
    std::vector<Rigidbody*> _bodyOwners;  // by body index
    std::vector<TriggerPair> _pending;
};

}  // namespace Platform
