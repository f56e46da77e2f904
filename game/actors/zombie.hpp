#pragma once
// One member of the player's horde: follows the leader, picks an enemy in front of it, walks to
// it and bites it on a cooldown, and dies like any actor, leaving its body as a corpse.
//
// One frame, in this order (while the component is enabled):
//   1. a living attack target keeps the zombie in `Attack` and is what it walks to; otherwise it
//      is back in `FollowLeader`, walks to the leader's rally origin and searches for a target
//      (range `aggroRadius`, cone `visionAngle`, layers `targetLayer`); a target found there
//      takes effect from the next frame. A target is kept, wherever it goes, until it dies or
//      is removed;
//   2. move: toward the point `followDistance` straight behind the leader (following) or the
//      target's position plus the zombie's own random ground offset of up to 1 unit
//      (attacking), at `moveSpeed`, unless that point is within `followDistance` or a knockback
//      moves the zombie; it turns to face the point either way;
//   3. attacking: the bite cooldown runs down, and a bite lands once it is out and the target is
//      within `attackRange` (straight 3D distance). The cooldown starts at 0, so the first bite
//      lands as soon as the target is in reach. A bite re-arms the painter, deals
//      `attackDamage`, replays `attackFeedback` and plays an attack animation.
// After all updates the zombie's height is forced to 0.
//
// Creation: full health, invulnerable for `startInvulnerabilityDuration` seconds. Death: the
// death animation plays, the outline and `myCol` are switched off, and the character mover and
// this component are removed at the end of the frame; the body, its animation controller and
// its animations component stay as a corpse, no longer found as a zombie.

#include <cstdint>

#include "game/actors/damageable.hpp"
#include "game/actors/zombie_animations.hpp"
#include "game/actors/zombie_state.hpp"
#include "game/props/painter.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/outline.hpp"

namespace Game {

class Zombie : public Damageable {
public:
    Zombie();
    ~Zombie() override;

    // Health a consumed zombie gives the player; shared by all zombies (the HUD previews it).
    // Back to DEFAULT_CONSUME_HEALTH_BONUS at the start of every run.
    static constexpr float DEFAULT_CONSUME_HEALTH_BONUS = 5.0f;
    static inline float consumeHealthBonus = DEFAULT_CONSUME_HEALTH_BONUS;

    // --- Settings read every frame ------------------------------------------------------------
    // They and the run-time state after them lie together, a cache line or two for a frame.
    float visionAngle = 180.0f;
    float moveSpeed = 2.0f;
    float followDistance = 2.0f;
    float attackRange = 2.0f;
    float attackCooldown = 1.0f;
    float aggroRadius = 10.0f;
    Platform::LayerMask targetLayer;

private:
    // --- Run-time state, read every frame ----------------------------------------------------
    ZombieState _state = ZombieState::FollowLeader;
    Platform::Ref<Platform::GameObject> _followTarget;
    Platform::Ref<Damageable> _attackTarget;
    float _attackCooldownRemaining = 0.0f;
    Platform::Vector3 _followOffset{0.0f, 0.0f, 0.0f};
    Platform::Ref<Platform::CharacterController> _controller;

public:
    // --- Settings read at the start, a bite or a death ----------------------------------------
    float startInvulnerabilityDuration = 1.0f;
    float attackDamage = 1.0f;
    Platform::Ref<Platform::FeedbackSet> attackFeedback;
    Platform::Ref<ZombieAnimations> zombieAnimations;
    Platform::Ref<Platform::Outline> outline;
    Platform::Ref<Painter> painter;
    // The zombie's own collider, switched off at death: a capsule collider, or the character
    // mover itself (one collider per zombie keeps crowded queries cheap).
    Platform::Ref<Platform::Collider> myCol;

    // Heals the player by `consumeHealthBonus`. The zombie itself stays (the scene change that
    // follows a consumption removes it).
    void Consume();

    // --- Read-only run-time state (HUD, debugging, tests) ----------------------------------
    ZombieState State() const { return _state; }
    Damageable* AttackTarget() const { return _attackTarget.Get(); }
    Platform::GameObject* FollowTarget() const { return _followTarget.Get(); }
    float AttackCooldownRemaining() const { return _attackCooldownRemaining; }
    const Platform::Vector3& FollowOffset() const { return _followOffset; }

    // --- Engine hooks ----------------------------------------------------------------------
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void MoveStep(float dt);
    void AttackStep(float dt);
    void DeathHandler(Damageable& dead);
    Platform::Sequence StartInvulnerability();
};

}  // namespace Game
