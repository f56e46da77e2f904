#pragma once
// The health model every combat actor shares (the player, zombies, enemies, wall damage points).
//
// Contract:
// - Health starts at `maxHealth` when the actor is created; the actor is alive while its health
//   is above 0.
// - `TakeDamage` returns true when the hit landed (alive and not invulnerable), whatever the
//   amount; otherwise it returns false and changes nothing. An enemy hit while the player
//   berserks loses `amount` times the player's `berserkDamageMultiplier`: this is the one place
//   berserk raises damage. `Damaged` is raised for every landed hit, before the death handling;
//   a hit that brings health to 0 raises `Died` once, then plays the death feedback (the damage
//   feedback is not played for it).
// - Mercy (`canReceiveMercy`): the first blow that would kill leaves the actor at 1 health,
//   once per lifetime.
// - `Heal` and `OverrideHealth` change the number only (no events), also on a dead actor; a heal
//   is capped at `maxHealth`, an override is not. After a heal or an override the health bar
//   shows the true health; after a hit it shows the visual curve's reshaping when
//   `modifyVisualHealth` is set.
// - `Knockback(force)` pushes the actor by force × 0.25 s over 0.25 s (the force is a velocity),
//   through the character mover when there is one. A surface of `knockbackBlockingLayer` ahead
//   ends the push early, leaving the actor where the last free step put it.
// - Feedback sets and the health bar are optional: unassigned ones are skipped.
//
// Enemies are told apart at construction: their class constructs this base with
// `ActorKind::Enemy`, and such an actor keeps a handle to the scene's player when it is created.

#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/presentation/animation_curve.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/tween.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class PlayerCharacter;

class Damageable : public Platform::Component {
protected:
    // What an actor's every frame reads lies first, on the lines of the component's header:
    // a crowd reads it for thousands of actors a frame.
    float _currentHealth = 0.0f;
    bool _knockbackActive = false;
    // The scene's player; set at creation for enemies (subclasses may set it for themselves).
    Platform::Ref<PlayerCharacter> _player;

public:
    Damageable();
    ~Damageable() override;

    // --- Settings ------------------------------------------------------------------------------
    Platform::LayerMask knockbackBlockingLayer;
    bool canReceiveKnockback = true;
    float maxHealth = 5.0f;
    float extraHitRange = 1.0f;
    Platform::Ref<Platform::FeedbackSet> damagedFeedback;
    Platform::Ref<Platform::FeedbackSet> deathFeedback;
    Platform::Ref<Platform::FeedbackSet> healedFeedback;
    Platform::Ref<Platform::HealthBar> healthBar;
    bool canReceiveMercy = false;
    bool modifyVisualHealth = false;
    Platform::AnimationCurve healthVisualCurve;

    // --- Events --------------------------------------------------------------------------------
    // Every landed hit, lethal or not, before the death handling.
    Platform::Event<> Damaged;
    // The actor died (once through `TakeDamage`; also raised by `InvokeDeathCallback`).
    Platform::Event<Damageable&> Died;

    // --- Operations ----------------------------------------------------------------------------
    virtual bool TakeDamage(float amount);
    void Heal(float amount);
    void OverrideHealth(float newValue);
    void Knockback(const Platform::Vector3& force);
    // Raises `Died` with this actor and nothing else; an entry point for scene content.
    void InvokeDeathCallback();

    bool IsAlive() const { return _currentHealth > 0.0f; }
    float CurrentHealth() const { return _currentHealth; }
    float MaxHealth() const { return maxHealth; }
    float ExtraHitRange() const { return extraHitRange; }
    bool Invulnerable() const { return _invulnerable; }
    void SetInvulnerable(bool invulnerable) { _invulnerable = invulnerable; }
    // True while a knockback moves the actor: zombies and enemies do not walk meanwhile.
    bool KnockbackActive() const { return _knockbackActive; }
    bool IsEnemy() const { return _isEnemy; }

    // The creation hook. Subclasses that extend it call this first.
    void Awake() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

protected:
    enum class ActorKind { Actor, Enemy };
    explicit Damageable(ActorKind kind);

    void Die();

    // The first animation controller on the actor or its children, found at creation.
    Platform::Ref<Platform::Animator> _animator;

private:
    Platform::Sequence KnockbackRoutine(Platform::Vector3 force);
    void ShowHealth(float shown);

    ActorKind _kind = ActorKind::Actor;
    bool _invulnerable = false;
    bool _isEnemy = false;
    bool _receivedMercy = false;
    Platform::TweenHandle _healthbarTween;
};

}  // namespace Game
