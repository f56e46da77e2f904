/*
 * Keeps an actor's health and turns changes to it into events, feedback and bar updates. A hit
 * goes through TakeDamage, which alone applies mercy and the berserk multiplier and calls Die when
 * health is gone; Heal and OverrideHealth write the number directly. Knockback runs apart from
 * health, as a sequence that moves the actor over several frames. Awake must come first: until
 * then health is 0 and every hit is refused.
 */
#include "game/actors/damageable.hpp"

#include <algorithm>

#include "game/actors/player_character.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Damageable, "Damageable")

namespace Game {

using namespace Platform;

namespace {
constexpr float KNOCKBACK_DURATION = 0.25f;
// Widens the bar in x and z while flattening it in y.
const Vector3 HEAL_PUNCH{0.5f, -0.25f, 0.5f};
constexpr float HEAL_PUNCH_DURATION = 0.1f;
constexpr int HEAL_PUNCH_VIBRATO = 10;
constexpr float HEAL_PUNCH_ELASTICITY = 1.0f;
}  // namespace

Damageable::Damageable() = default;
// Only records the kind; `_isEnemy` and the player handle follow in Awake.
Damageable::Damageable(ActorKind kind) : _kind(kind) {}
Damageable::~Damageable() = default;

void Damageable::Awake() {
    _animator = Ref<Animator>(GetComponentInChildren<Animator>());
    OverrideHealth(maxHealth);
    if (_kind == ActorKind::Enemy) {
        _isEnemy = true;
        _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());
    }
}

void Damageable::ShowHealth(float shown) {
    if (HealthBar* bar = healthBar.Get()) bar->UpdateBar(shown, 0.0f, maxHealth, true);
}

bool Damageable::TakeDamage(float amount) {
    // This test is also what keeps a dead actor from dying again; if health is raised above 0
    // afterwards, a later lethal hit raises `Died` once more.
    if (_currentHealth <= 0.0f || _invulnerable) return false;
    if (_isEnemy) {
        if (const PlayerCharacter* player = _player.Get(); player != nullptr && player->IsBerserking()) {
            amount *= player->berserkDamageMultiplier;
        }
    }
    // The clamp lets the mercy test compare with exactly 0: 5 health minus a hit of 8 gives 0, not
    // -3, and mercy turns that into 1.
    _currentHealth = std::max(0.0f, _currentHealth - amount);
    if (canReceiveMercy && _currentHealth == 0.0f && !_receivedMercy) {
        _receivedMercy = true;
        _currentHealth = 1.0f;
    }

    // Health is read again below, so a listener that heals the actor here averts the death.
    Damaged.Invoke();

    if (healthBar) {
        // The curve maps the health fraction to a shown fraction: 2 of 5 health evaluates it at
        // 0.4, and a result of 0.6 shows 3. The test for 0 guards the division.
        const float shown = modifyVisualHealth && maxHealth != 0.0f
                                ? healthVisualCurve.Evaluate(_currentHealth / maxHealth) * maxHealth
                                : _currentHealth;
        ShowHealth(shown);
    }

    if (_currentHealth <= 0.0f) {
        Die();
    } else if (FeedbackSet* feedback = damagedFeedback.Get()) {
        // Stopped and reset first, so that a hit during playback starts the feedback over.
        feedback->Stop();
        feedback->Reset();
        feedback->Play();
    }
    return true;
}

void Damageable::Die() {
    // Listeners run before any feedback changes, with health already at 0 when the call comes from
    // TakeDamage.
    Died.Invoke(*this);
    if (FeedbackSet* feedback = damagedFeedback.Get()) {
        feedback->Reset();
        feedback->Stop();
    }
    if (FeedbackSet* feedback = deathFeedback.Get()) {
        feedback->Reset();
        feedback->Play();
    }
}

void Damageable::Heal(float amount) {
    if (FeedbackSet* feedback = healedFeedback.Get()) {
        feedback->Stop();
        feedback->Play();
    }
    // The cap also lowers a health that OverrideHealth had put above `maxHealth`: 8 of 5 healed by
    // 1 becomes 5.
    _currentHealth = std::min(_currentHealth + amount, maxHealth);
    if (HealthBar* bar = healthBar.Get()) {
        ShowHealth(_currentHealth);
        // Ends a punch still running, so that two tweens never drive the bar's scale at once.
        if (_healthbarTween.IsActive()) _healthbarTween.Complete();
        _healthbarTween = Tween::PunchScale(bar->gameObject(), HEAL_PUNCH, HEAL_PUNCH_DURATION,
                                            HEAL_PUNCH_VIBRATO, HEAL_PUNCH_ELASTICITY);
    }
}

void Damageable::OverrideHealth(float newValue) {
    _currentHealth = newValue;
    ShowHealth(_currentHealth);
}

void Damageable::InvokeDeathCallback() { Died.Invoke(*this); }

void Damageable::Knockback(const Vector3& force) {
    if (!canReceiveKnockback) return;
    StartSequence(KnockbackRoutine(force));
}

// The force is taken by value because the sequence outlives the call; a reference could dangle
// after the first wait.
Sequence Damageable::KnockbackRoutine(Vector3 force) {
    _knockbackActive = true;
    Ref<CharacterController> mover(GetComponent<CharacterController>());

    const float duration = KNOCKBACK_DURATION;
    const Vector3 start = transform().position();
    // A force of 8 along x gives an end point 2 units away.
    const Vector3 end = start + force * duration;
    const Vector3 direction = end - start;
    float timePassed = 0.0f;
    Vector3 previous = start;

    while (timePassed < duration) {
        // Time is added before the wait, so the step that reaches the full duration is still
        // carried out before the loop ends.
        timePassed += Time::deltaTime();
        co_await NextFrame();

        const Vector3 target = Math::Lerp(start, end, timePassed / duration);
        const float stepLength = Math::Distance(target, previous);
        // Checks only the stretch of this step, from the last planned point; a zero force or a
        // zero-length step has no ray to cast.
        if (stepLength > 0.0f && Math::SqrMagnitude(direction) > 0.0f &&
            Physics::Raycast(previous, direction, stepLength, knockbackBlockingLayer)) {
            // The early exit must clear the flag too, or the actor would count as being knocked
            // back for good.
            _knockbackActive = false;
            co_return;
        }
        if (CharacterController* controller = mover.Get()) {
            controller->Move(target - previous);
        } else {
            // No mover, or it was removed meanwhile (a zombie's death removes it): place the
            // actor directly rather than touch a mover that is gone.
            transform().SetPosition(target);
        }
        // Follows the planned line, not the actor's real position, so a mover held up by an
        // obstacle does not change the later steps.
        previous = target;
    }
    _knockbackActive = false;
}

void Damageable::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("knockbackBlockingLayer", knockbackBlockingLayer);
    visitor.Field("canReceiveKnockback", canReceiveKnockback);
    visitor.Field("maxHealth", maxHealth);
    visitor.Field("extraHitRange", extraHitRange);
    visitor.Field("damagedFeedback", damagedFeedback);
    visitor.Field("deathFeedback", deathFeedback);
    visitor.Field("healedFeedback", healedFeedback);
    visitor.Field("healthBar", healthBar);
    visitor.Field("canReceiveMercy", canReceiveMercy);
    visitor.Field("modifyVisualHealth", modifyVisualHealth);
    visitor.Field("healthVisualCurve", healthVisualCurve);
}

}  // namespace Game
