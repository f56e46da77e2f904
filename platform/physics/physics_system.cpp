/*
 * Connects collider and rigidbody components to the physics world and delivers trigger
 * notifications to their objects. Components register through Add and keep their own list
 * position, which makes removal a constant-time swap; a second table, indexed by body slot, leads
 * from a world body back to its component. FixedStep pushes component state in, steps the world,
 * writes body placements back and then calls trigger handlers.
 */
#include "platform/physics/physics_system.hpp"

#include <exception>
#include <string>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_settings.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/system/log.hpp"

namespace Platform {

namespace {

// The first system built takes this place and keeps it until it is destroyed; one built meanwhile
// does not replace it.
PhysicsSystem* currentSystem = nullptr;

}  // namespace

PhysicsSystem::PhysicsSystem() : PhysicsSystem(PhysicsSettings::Current()) {}

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : _world(settings.ToWorldSettings()) {
    if (currentSystem == nullptr) currentSystem = this;
}

PhysicsSystem::~PhysicsSystem() {
    // Unlink runs while the list is being walked, so it must not call Remove on this system. The
    // world is a member and still exists here.
    for (Collider* collider : _colliders) collider->Unlink();
    for (Rigidbody* body : _bodyOwners) {
        if (body != nullptr) body->Unlink();  // disabled ones too: they keep their bodies here
    }
    if (currentSystem == this) currentSystem = nullptr;
}

PhysicsSystem* PhysicsSystem::Current() {
    // The stored pointer comes first, so a system built directly, outside an engine, is found as
    // well.
    if (currentSystem != nullptr) return currentSystem;
    Engine* engine = Engine::TryCurrent();
    if (engine == nullptr) return nullptr;
    return engine->System<PhysicsSystem>();
}

void PhysicsSystem::Add(Collider& collider) {
    collider._systemIndex = _colliders.size();
    _colliders.push_back(&collider);
}

// The last entry fills the gap: removing A from [A, B, C] gives [C, B], with C's index set to 0.
// The test against the stored pointer makes a call for an unlisted collider harmless.
void PhysicsSystem::Remove(Collider& collider) {
    const std::size_t index = collider._systemIndex;
    if (index >= _colliders.size() || _colliders[index] != &collider) return;
    _colliders[index] = _colliders.back();
    _colliders[index]->_systemIndex = index;
    _colliders.pop_back();
}

// The body's handle must be set already, because its index picks the owner slot; index 5 grows an
// empty table to 6 entries.
void PhysicsSystem::Add(Rigidbody& body) {
    body._systemIndex = _bodies.size();
    _bodies.push_back(&body);
    const std::uint32_t index = body.handle().index;
    if (index >= _bodyOwners.size()) _bodyOwners.resize(index + 1, nullptr);
    _bodyOwners[index] = &body;
}

void PhysicsSystem::Remove(Rigidbody& body) {
    const std::uint32_t index = body.handle().index;
    // Cleared only while the slot still names this component, so another owner that has taken the
    // slot stays.
    if (index < _bodyOwners.size() && _bodyOwners[index] == &body) _bodyOwners[index] = nullptr;
    Park(body);
}

void PhysicsSystem::Park(Rigidbody& body) {
    const std::size_t at = body._systemIndex;
    if (at >= _bodies.size() || _bodies[at] != &body) return;
    _bodies[at] = _bodies.back();
    _bodies[at]->_systemIndex = at;
    _bodies.pop_back();
}

Rigidbody* PhysicsSystem::BodyOwner(BodyHandle body) const {
    // IsValid compares generations, so an old handle does not find the new owner of a reused slot.
    if (!_world.IsValid(body) || body.index >= _bodyOwners.size()) return nullptr;
    return _bodyOwners[body.index];
}

void PhysicsSystem::SyncTransforms() {
    // Bodies first: attached colliders keep their placement relative to their body.
    for (Rigidbody* body : _bodies) body->SyncToWorld();
    for (Collider* collider : _colliders) {
        if (collider->inWorld()) collider->SyncToWorld();
    }
}

// Placements are written back before the handlers run, so OnTriggerEnter sees objects where this
// step left them.
void PhysicsSystem::FixedStep(float dt) {
    SyncTransforms();
    _world.Step(dt);
    for (BodyHandle moved : _world.MovedBodies()) {
        if (Rigidbody* body = BodyOwner(moved)) body->WriteBack();
    }
    RaiseTriggerEnters();
}

void PhysicsSystem::RaiseTriggerEnters() {
    const std::span<const TriggerPair> enters = _world.TriggerEnters();
    if (enters.empty()) return;
    // Handlers may add or remove colliders: deliver from a copy.
    _pending.assign(enters.begin(), enters.end());
    // Pairs hold handles, not pointers: a collider destroyed or switched off by an earlier handler
    // comes out as nullptr, and its pair is dropped.
    const auto live = [this](ColliderHandle handle) -> Collider* {
        return _world.IsColliderEnabled(handle) ? _world.Owner(handle) : nullptr;
    };
    const auto send = [](Collider& to, Collider& other) {
        // One failing handler is logged and the rest still run. A LoadError instead leaves the
        // loop, and the remaining pairs of this step are not delivered. Its catch must stand
        // first, since catches are tried in order.
        try {
            to.gameObject().SendTriggerEnter(other);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& error) {
            Log::Write(LogKind::Exception, "Physics",
                       "OnTriggerEnter on \"" + to.gameObject().name() + "\" failed: " + error.what());
        }
    };
    for (const TriggerPair& pair : _pending) {
        Collider* first = live(pair.first);
        Collider* second = live(pair.second);
        if (first == nullptr || second == nullptr) continue;
        send(*first, *second);
        // The first handler may have switched either collider off.
        first = live(pair.first);
        second = live(pair.second);
        if (first == nullptr || second == nullptr) continue;
        send(*second, *first);
    }
}

}  // namespace Platform
