#pragma once
// The horde leader the player steers: movement on the ground plane from the on-screen joystick,
// facing, the camera look-ahead target, death handling, and the combat half (rage and berserk,
// two ability slots fired by a tap, cooldowns and their bars, the automatic close attack).
//
// One frame, in this order (while the component is enabled):
//   1. rage decays by `rageLossPerSecond`;
//   2. input: unless an action sequence runs, read the joystick, feed "Moving" to the animator,
//      and start the action sequence if a finger was lifted since the last input step (a tap
//      during an action sequence waits for the first input step after it);
//   3. movement: a deflection of 0.1 or more moves at the full `baseMoveSpeed` (times
//      `berserkSpeedMultiplier` while berserking) and turns the player to face it; during an
//      action sequence the last direction read keeps being used;
//   4. the automatic close attack on a living target in front, one at a time;
//   5. cooldowns and their bars (only with `useCooldowns`).
// After all updates the player's height is forced to 0 and the camera target eases toward a point
// `camLookaheadDistance` ahead per unit of stick deflection (exponential smoothing at
// `camLookaheadSharpness` per second, frame-rate independent).
//
// A tap's action sequence fires every ready slot in order, each ability running to its end before
// the next one starts, and adds `ragePerAttack` once if any ability ran. Rage is clamped to
// [0, maxRage]; berserk starts when rage reaches `berserkThreshold` and ends at 0, or below the
// threshold unless `berserkLastsUntilEmpty`.
//
// A disabled player neither moves nor decays rage nor attacks, but it can still be hit. The scene
// needs one on-screen joystick, an animation controller on the player (for the "Special" and
// "Attack" triggers) and a level controller; without a joystick the stick reads as released, and
// without a character mover the player moves its transform directly.

#include <array>
#include <string_view>

#include "game/abilities/bite_ability.hpp"
#include "game/abilities/dash_ability.hpp"
#include "game/abilities/grapple_ability.hpp"
#include "game/abilities/punch_ability.hpp"
#include "game/abilities/vomit_ability.hpp"
#include "game/actors/ability_type.hpp"
#include "game/actors/damageable.hpp"
#include "game/actors/game_data.hpp"
#include "platform/core/event.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/ui/joystick.hpp"

namespace Game {

class PlayerCharacter : public Damageable {
public:
    using AbilityType = Player::Abilities::AbilityType;
    using Ability = Player::Abilities::Ability;

    PlayerCharacter();
    ~PlayerCharacter() override;

    // --- Settings: movement and camera -----------------------------------------------------
    Platform::Ref<Platform::GameObject> camTarget;
    float camLookaheadDistance = 0.0f;
    float camLookaheadSharpness = 0.0f;
    float baseMoveSpeed = 5.0f;

    // --- Settings: abilities ---------------------------------------------------------------
    Platform::Ref<GameData> data;
    bool useCooldowns = false;
    bool useCombinedCooldown = false;
    Player::Abilities::BiteAbility biteAbility;
    Player::Abilities::DashAbility dashAbility;
    Player::Abilities::GrappleAbility grappleAbility;
    Player::Abilities::VomitAbility vomitAbility;
    Player::Abilities::PunchAbility punchAbility;

    // --- Settings: rage and berserk --------------------------------------------------------
    int maxRage = 0;
    int berserkThreshold = 0;
    int ragePerAttack = 0;
    float rageLossPerSecond = 0.0f;
    bool berserkLastsUntilEmpty = false;
    Platform::Ref<Platform::FeedbackSet> berserkFeedback;
    Platform::Ref<Platform::HealthBar> rageBar;
    // Multipliers default to 1 so that a player without data deals and moves normally.
    float berserkDamageMultiplier = 1.0f;
    float berserkSpeedMultiplier = 1.0f;

    // --- Settings: automatic close attack --------------------------------------------------
    float passiveAttackDuration = 0.5f;
    float passiveAttackDamage = 1.0f;
    float aggroRadius = 1.0f;
    float visionAngle = 180.0f;
    Platform::LayerMask targetLayer;

    Platform::Ref<Platform::HealthBar> abilityBar1;
    Platform::Ref<Platform::HealthBar> abilityBar2;

    // --- Operations ------------------------------------------------------------------------
    // What zombies follow: the player's own object (its position and facing).
    Platform::GameObject& ZombieRallyOrigin() const { return gameObject(); }
    // Moves through the character mover (with collisions) and returns its collision flags.
    Platform::CollisionFlags Move(const Platform::Vector3& motion);

    // Equips `type` in slot `index` (0 or 1), in the shared `data` too, so it lasts across
    // levels. Throws std::out_of_range for another index.
    void SetAbilityType(int index, AbilityType type);
    // The equipped type of slot `index` per `data` (None without data). Throws
    // std::out_of_range for an index other than 0 or 1.
    AbilityType GetAbilityType(int index) const;

    // `berserkDamageMultiplier` while berserking, else 1.
    float DamageMultiplier() const { return _berserking ? berserkDamageMultiplier : 1.0f; }
    bool IsBerserking() const { return _berserking; }
    float Rage() const { return _rage; }

    // --- Read-only run-time state (HUD, debugging, tests) ----------------------------------
    const Ability* ActiveAbility(int index) const;
    float Cooldown(int index) const;
    float CombinedCooldown() const { return _combinedCooldown; }
    float TotalCombinedCooldown() const { return _totalCombinedCooldown; }
    bool IsHandlingAbility() const { return _handlingAbility; }
    bool IsHandlingPassiveAttack() const { return _handlingPassiveAttack; }
    bool IsActionPending() const { return _actionTriggered; }
    Platform::Vector2 InputDirection() const { return _inputDir; }
    Platform::Vector3 MoveDirection() const { return _moveDir; }
    Platform::Vector3 DesiredCameraTarget() const { return _desiredTargetCamPos; }

    // --- Engine hooks ----------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Ability* GetAbilityFromType(AbilityType type);
    void SetRage(float value);
    void ReadInput();
    void MoveStep(float dt);
    void PassiveAttackStep();
    void CooldownStep(float dt);
    void HandleFingerUp();
    void DeathHandler(Damageable& dead);
    void PlayActionParticle();
    void SetTrigger(std::string_view name);

    Platform::Sequence HandleAction();
    Platform::Sequence PerformPassiveAttack(float duration, Platform::Ref<Damageable> target);

    Platform::Ref<Platform::CharacterController> _controller;
    Platform::Ref<Platform::Joystick> _joystick;
    Platform::Vector2 _inputDir{0.0f, 0.0f};
    Platform::Vector3 _moveDir{0.0f, 0.0f, 0.0f};
    bool _actionTriggered = false;
    Platform::Vector3 _desiredTargetCamPos{0.0f, 0.0f, 0.0f};

    std::array<Ability*, 2> _activeAbilities{nullptr, nullptr};
    std::array<float, 2> _cooldowns{0.0f, 0.0f};
    float _combinedCooldown = 0.0f;
    float _totalCombinedCooldown = 0.0f;
    float _rage = 0.0f;
    bool _berserking = false;
    bool _handlingAbility = false;
    bool _handlingPassiveAttack = false;

    Platform::EventToken _fingerUpToken;
    Platform::EventToken _diedToken;
};

}  // namespace Game
