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

PhysicsSystem* currentSystem = nullptr;

}  // namespace

PhysicsSystem::PhysicsSystem() : PhysicsSystem(PhysicsSettings::Current()) {}

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : world_(settings.ToWorldSettings()) {
    if (currentSystem == nullptr) currentSystem = this;
}

PhysicsSystem::~PhysicsSystem() {
    for (Collider* collider : colliders_) collider->Unlink();
    for (Rigidbody* body : bodyOwners_) {
        if (body != nullptr) body->Unlink();  // disabled ones too: they keep their bodies here
    }
    if (currentSystem == this) currentSystem = nullptr;
}

PhysicsSystem* PhysicsSystem::Current() {
    if (currentSystem != nullptr) return currentSystem;
    Engine* engine = Engine::TryCurrent();
    if (engine == nullptr) return nullptr;
    return &engine->GetOrAddSystem<PhysicsSystem>();
}

void PhysicsSystem::Add(Collider& collider) {
    collider.systemIndex_ = colliders_.size();
    colliders_.push_back(&collider);
}

void PhysicsSystem::Remove(Collider& collider) {
    const std::size_t index = collider.systemIndex_;
    if (index >= colliders_.size() || colliders_[index] != &collider) return;
    colliders_[index] = colliders_.back();
    colliders_[index]->systemIndex_ = index;
    colliders_.pop_back();
}

void PhysicsSystem::Add(Rigidbody& body) {
    body.systemIndex_ = bodies_.size();
    bodies_.push_back(&body);
    const std::uint32_t index = body.handle().index;
    if (index >= bodyOwners_.size()) bodyOwners_.resize(index + 1, nullptr);
    bodyOwners_[index] = &body;
}

void PhysicsSystem::Remove(Rigidbody& body) {
    const std::uint32_t index = body.handle().index;
    if (index < bodyOwners_.size() && bodyOwners_[index] == &body) bodyOwners_[index] = nullptr;
    Park(body);
}

void PhysicsSystem::Park(Rigidbody& body) {
    const std::size_t at = body.systemIndex_;
    if (at >= bodies_.size() || bodies_[at] != &body) return;
    bodies_[at] = bodies_.back();
    bodies_[at]->systemIndex_ = at;
    bodies_.pop_back();
}

Rigidbody* PhysicsSystem::BodyOwner(BodyHandle body) const {
    if (!world_.IsValid(body) || body.index >= bodyOwners_.size()) return nullptr;
    return bodyOwners_[body.index];
}

void PhysicsSystem::SyncTransforms() {
    // Bodies first: attached colliders keep their placement relative to their body.
    for (Rigidbody* body : bodies_) body->SyncToWorld();
    for (Collider* collider : colliders_) {
        if (collider->inWorld()) collider->SyncToWorld();
    }
}

void PhysicsSystem::FixedStep(float dt) {
    SyncTransforms();
    world_.Step(dt);
    for (BodyHandle moved : world_.MovedBodies()) {
        if (Rigidbody* body = BodyOwner(moved)) body->WriteBack();
    }
    RaiseTriggerEnters();
}

void PhysicsSystem::RaiseTriggerEnters() {
    const std::span<const TriggerPair> enters = world_.TriggerEnters();
    if (enters.empty()) return;
    // Handlers may add or remove colliders: deliver from a copy.
    pending_.assign(enters.begin(), enters.end());
    const auto live = [this](ColliderHandle handle) -> Collider* {
        return world_.IsColliderEnabled(handle) ? world_.Owner(handle) : nullptr;
    };
    const auto send = [](Collider& to, Collider& other) {
        try {
            to.gameObject().SendTriggerEnter(other);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& error) {
            Log::Write(LogKind::Exception, "Physics",
                       "OnTriggerEnter on \"" + to.gameObject().name() + "\" failed: " + error.what());
        }
    };
    for (const TriggerPair& pair : pending_) {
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
