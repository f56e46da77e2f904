#pragma once
// The hostile actor of a level. One class covers four behaviours a designer switches on in any
// combination: walker (a push forward now and then), chaser (turns to its threat and runs at
// it), hitter (melee damage at short range) and shooter (turns to its threat and fires
// projectiles).
//
// One frame, in this order (while the component is enabled):
//   1. the body's velocity is zeroed, and the stun, hit, shoot and walk times run down (they are
//      never clamped: idle times go negative);
//   2. a stunned enemy (stun time above 0; every hit taken restarts it at `stunCooldown`) does
//      nothing more;
//   3. the highest threat is searched afresh (no memory between frames): radius `shootRange`
//      for a shooter, else `chaseRange`; cone `awarenessCircleDegrees`; first
//      `priorityThreatLayer`, and `threatLayer` only when that finds nothing;
//   4. with a threat, at e = max(0, distance − the threat's `ExtraHitRange`), every range test
//      strict, the first matching branch only:
//      hitter and e < `hitRange`: hit when the hit time is out and the combat limiter lets it
//        (otherwise nothing at all this frame: no shot, no walk);
//      shooter and e < `shootRange`: turn to the threat, report awareness, and shoot when the
//        shoot time is out and the limiter lets it;
//      walker with the walk time out: a forward push of `walkSpeed` × frame time in the body's
//        continuous-force mode (skipped during a knockback; the time restarts either way);
//   5. chase, whatever step 4 did: `chaseMinDistance` < e < `chaseRange` turns to the threat and
//      (unless a knockback runs) sets the body's velocity to forward × `chaseSpeed` × frame
//      time; the body's speed in units per second is therefore `chaseSpeed` × frame time.
// Turning rotates at most 720 degrees per second toward the flat direction of the threat.
// Every attack is asked of and registered with the enemy's `Combatant` (the combat limiter).
//
// Death heals the player by `playerHealthBoostOnKill` (when above 0). While the player berserks
// an enemy takes its damage times the player's `berserkDamageMultiplier` (the health model).

#include <cstdint>
#include <vector>

#include "game/actors/damageable.hpp"
#include "game/enemies/projectile.hpp"
#include "game/enemies/shooter_animator.hpp"
#include "game/level/combatant.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/presentation/tween_animation.hpp"

namespace Game {

class Zombie;

class Enemy : public Damageable {
public:
    static constexpr float TURN_DEGREES_PER_SECOND = 720.0f;

    Enemy();
    ~Enemy() override;

    // --- Settings ------------------------------------------------------------------------------
    float maxZombieAttacks = 4.0f;
    float playerHealthBoostOnKill = 0.0f;
    float awarenessCircleDegrees = 306.0f;
    float stunCooldown = 0.0f;
    Platform::LayerMask threatLayer;
    Platform::LayerMask priorityThreatLayer;
    bool walker = false;
    float walkSpeed = 0.0f;
    float walkCooldown = 0.0f;
    bool chaser = false;
    float chaseRange = 0.0f;
    float chaseSpeed = 0.0f;
    float chaseMinDistance = 0.0f;
    bool hitter = false;
    float hitCooldown = 0.0f;
    float hitRange = 0.0f;
    std::int32_t hitDamage = 0;
    Platform::Ref<Platform::GameObject> hitFeedbackTemplate;
    bool shooter = false;
    float shootCooldown = 0.0f;
    float shootRange = 0.0f;
    Platform::Ref<Platform::TweenAnimation> shootTween;
    Platform::Ref<Projectile> projectileTemplate;
    Platform::Ref<Platform::GameObject> projectileOrigin;
    Platform::Ref<ShooterAnimator> shooterAnimator;

    // --- Zombie-attack registry ----------------------------------------------------------------
    // True while fewer than `maxZombieAttacks` zombies are registered.
    bool IsValidZombieTarget() const;
    // Adds the zombie unless it is already registered.
    void RegisterZombieAttack(Zombie& zombie);
    // Removes the zombie if it is registered.
    void UnregisterZombieAttack(Zombie& zombie);
    std::size_t ZombieAttackCount() const { return _zombieAttacks.size(); }

    // --- Read-only run-time state (debugging, tests) -------------------------------------------
    Damageable* HighestThreat() const { return _highestThreat.Get(); }
    float StunCooldownRemaining() const { return _stunCooldownRemaining; }
    float WalkCooldownRemaining() const { return _walkCooldownRemaining; }
    float HitCooldownRemaining() const { return _hitCooldownRemaining; }
    float ShootCooldownRemaining() const { return _shootCooldownRemaining; }

    // --- Engine hooks ----------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void FindHighestThreat();
    void Hit(Damageable& threat);
    void Shoot();
    void LookAtHorizontal(const Platform::Vector3& threatPosition, float dt);
    bool MayEnterCombat() const;
    void RegisterCombat();

    Platform::Ref<Platform::Rigidbody> _rb;
    Platform::Ref<Level::Combatant> _combatant;
    float _stunCooldownRemaining = 0.0f;
    float _walkCooldownRemaining = 0.0f;
    float _hitCooldownRemaining = 0.0f;
    float _shootCooldownRemaining = 0.0f;
    Platform::Ref<Damageable> _highestThreat;
    std::vector<Platform::Ref<Zombie>> _zombieAttacks;

    Platform::EventToken _damagedToken;
    Platform::EventToken _diedToken;
};

}  // namespace Game
