/*
 * Takes a shot through launch, contact and expiry. `Start` sets the velocity once and loads the
 * timer; from then on the timer in `Update` and the contacts in `OnTriggerEnter` both lead to
 * `Explode`, which plays the effect and, for an area shot, goes on to `DealAreaDamage`. Removal is
 * requested apart from exploding, so one projectile may explode more than once.
 */
#include "game/enemies/projectile.hpp"

#include "game/actors/damageable.hpp"
#include "game/enemies/overlap_scratch.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Projectile, "Projectile")

namespace Game {

using namespace Platform;

void Projectile::Awake() {
    // A pooled projectile coming back into play starts afresh.
    _rb.Reset();
    _remainingTime = 0.0f;
    _explosions = 0;
}

void Projectile::Start() {
    _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    // `Update` subtracts before it tests, so a `duration` of 0 explodes on the first update.
    _remainingTime = duration;
    if (Rigidbody* body = _rb.Get()) body->SetVelocity(transform().forward() * speed);
}

void Projectile::Update() {
    _remainingTime -= Time::deltaTime();
    if (_remainingTime > 0.0f) return;
    // Explode before asking for the removal: the effect must leave the projectile's subtree
    // before the subtree is marked for removal.
    Explode(nullptr);
    Destroy(gameObject());
}

void Projectile::OnTriggerEnter(Collider& other) {
    GameObject& contact = other.gameObject();
    // Worked out before the `hitLayer` test: a blocker outside `hitLayer` removes the projectile
    // without an explosion, because the early return skips `Explode`.
    bool remove = blockingLayer.Contains(contact.layer()) || contact.CompareTag(WALL_TAG);
    if (!hitLayer.Contains(contact.layer())) {
        if (remove) Destroy(gameObject());
        return;
    }

    Damageable* directHit = contact.GetComponent<Damageable>();
    if (directHit != nullptr && directHit->TakeDamage(static_cast<float>(damage))) {
        if (const GameObject* effect = hitTemplate.Get())
            Spawn(*effect, transform().position(), Math::Identity());
        remove = true;
    }
    // Passed on even when the direct damage was refused, so the area damage does not ask the same
    // target a second time.
    Explode(directHit);
    if (remove) Destroy(gameObject());
}

void Projectile::Explode(const Damageable* directHit) {
    ++_explosions;
    if (ParticleEffect* effect = impactParticles.Get()) {
        // Later explosions find the effect already detached and only replay it.
        if (effect->transform().parent() != nullptr) effect->Detach();
        effect->Play();
    }
    if (isAOE) DealAreaDamage(directHit);
}

void Projectile::DealAreaDamage(const Damageable* directHit) {
    OverlapScratch scratch;
    for (Collider* collider :
         scratch.Sphere(transform().position(), range, Physics::DEFAULT_RAYCAST_LAYERS)) {
        const Rigidbody* body = collider->attachedRigidbody();
        // A child collider reaches the `Damageable` on its body's object here, while a direct
        // contact looks only at the collider's own object.
        GameObject& owner = body != nullptr ? body->gameObject() : collider->gameObject();
        Damageable* victim = owner.GetComponent<Damageable>();
        // With `damage` 10, a victim owning three colliders in range gets three calls of 10.
        if (victim != nullptr && victim != directHit) victim->TakeDamage(static_cast<float>(damage));
    }
}

void Projectile::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("damage", damage);
    visitor.Field("speed", speed);
    visitor.Field("duration", duration);
    visitor.Field("hitTemplate", hitTemplate);
    visitor.Field("hitLayer", hitLayer);
    visitor.Field("blockingLayer", blockingLayer);
    visitor.Field("isAOE", isAOE);
    visitor.Field("range", range);
    visitor.Field("impactParticles", impactParticles);
}

}  // namespace Game
