#pragma once
// The shot of a shooter enemy. Cloned at the muzzle with the shooter's rotation, it flies by
// itself (launched once along its forward at `speed`; gravity and drag as its body is set up),
// and lives `duration` seconds.
//
// Contract, for a collider entering the projectile's trigger:
// - A collider on `blockingLayer`, or on an object tagged "Wall", ends the flight (the
//   projectile is removed at the end of the frame) and is then treated like any other contact.
// - Only colliders on `hitLayer` go further. The `Damageable` on the collider's own object (if
//   any) takes `damage`; if it accepts the hit, `hitTemplate` is cloned at the projectile and the
//   flight ends. Whether or not anything was damaged, the projectile then explodes, sparing the
//   direct hit from the area damage. A refused hit therefore lets the projectile fly on (unless
//   the collider also blocks), and it explodes again at its next contact.
// - When its lifetime runs out the projectile is removed and explodes with no direct hit.
// Exploding plays `impactParticles` (detached first, keeping its world placement, so it stays
// after the projectile is gone; the same effect replays at every explosion) and, with `isAOE`,
// deals `damage` to every `Damageable` owning a collider within `range` (through the collider's
// body when it has one; every layer except "Ignore Raycast"), once per collider, except the
// direct hit. Contacts still arriving in the frame of the removal are handled.
// Shooters spawn their projectiles from a pool (`Spawn`): a removed projectile is parked, and
// starts from its beginning when it is handed out again.

#include <cstdint>

#include "platform/physics/layer_mask.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {
class Collider;
}

namespace Game {

class Damageable;

class Projectile : public Platform::Component {
public:
    static constexpr const char* WALL_TAG = "Wall";

    // --- Settings ------------------------------------------------------------------------------
    std::int32_t damage = 0;
    float speed = 0.0f;
    float duration = 0.0f;
    Platform::Ref<Platform::GameObject> hitTemplate;
    Platform::LayerMask hitLayer;
    Platform::LayerMask blockingLayer;
    bool isAOE = false;
    float range = 0.0f;
    Platform::Ref<Platform::ParticleEffect> impactParticles;

    float RemainingTime() const { return _remainingTime; }
    // Explosions so far (tests, debugging).
    int ExplosionCount() const { return _explosions; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void Explode(const Damageable* directHit);
    void DealAreaDamage(const Damageable* directHit);

    Platform::Ref<Platform::Rigidbody> _rb;
    float _remainingTime = 0.0f;
    int _explosions = 0;
};

}  // namespace Game
