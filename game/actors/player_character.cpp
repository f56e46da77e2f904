/*
 * Runs the player frame by frame: rage decays, input is read, the body moves, a passive attack may
 * start and cooldowns run down, after which LateUpdate flattens the height and eases the camera
 * target. A lifted finger only sets a flag; ReadInput turns it into HandleAction, which runs the
 * two slots' abilities one after the other. Meanwhile `_handlingAbility` holds back input, so the
 * body keeps moving by the last stick direction read. Passive attacks have their own flag and can
 * overlap an ability. Start has to run first, since it finds the joystick and mover and fills the
 * slots.
 */
#include "game/actors/player_character.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "game/actors/level_flow.hpp"
#include "game/enemies/fc_mathf.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::PlayerCharacter, "PlayerCharacter", Game::Damageable)

namespace Game {

using namespace Platform;
using Player::Abilities::AbilityType;

namespace {
// Deflections below 0.1 (squared 0.01) leave the player standing.
constexpr float DEAD_ZONE_SQR = 0.01f;

// Guards the casts to an unsigned index in the callers, where -1 would become a huge number.
void CheckSlot(int index) {
    if (index != 0 && index != 1) throw std::out_of_range("ability slot index must be 0 or 1");
}
}  // namespace

PlayerCharacter::PlayerCharacter() = default;
PlayerCharacter::~PlayerCharacter() = default;

// --- Start ---------------------------------------------------------------------------------

void PlayerCharacter::Start() {
    // LateUpdate replaces this only once the stick is moved; until then the camera target eases
    // towards the starting place.
    _desiredTargetCamPos = transform().position();
    _diedToken = Died.Add([this](Damageable& dead) { DeathHandler(dead); });
    _joystick = Ref<Joystick>(FindObjectOfType<Joystick>());
    _controller = Ref<CharacterController>(GetComponent<CharacterController>());

    // Ability slots and bars.
    for (int i = 0; i < 2; ++i) {
        // The slots point at this object's own ability members, so they need no cleanup. The types
        // come from the shared GameData; without it both slots stay empty.
        _activeAbilities[static_cast<std::size_t>(i)] = GetAbilityFromType(GetAbilityType(i));
    }
    // CooldownStep never runs in this mode, so the bars are set to zero once and hide themselves.
    if (!useCooldowns) {
        for (HealthBar* bar : {abilityBar1.Get(), abilityBar2.Get()}) {
            if (bar == nullptr) continue;
            bar->hideAtZero = true;
            bar->UpdateBar(0.0f, 0.0f, 1.0f, false);
        }
    }
    // One timer covers both slots, as long as their cooldowns together: 2 s and 3 s give 5 s. It
    // is drawn on the first bar, so the second is hidden.
    if (useCombinedCooldown) {
        _totalCombinedCooldown = 0.0f;
        for (const Ability* a : _activeAbilities) _totalCombinedCooldown += a != nullptr ? a->cooldown : 0.0f;
        if (HealthBar* bar = abilityBar2.Get()) {
            bar->hideAtZero = true;
            bar->UpdateBar(0.0f, 0.0f, 1.0f, false);
        }
    }

    // A finger pressed on the UI (a button, the pause screen) is no action.
    _fingerUpToken = Input::OnFingerUp().Add([this](const Finger& finger) {
        if (!finger.onUi) HandleFingerUp();
    });
}

// Both handlers capture `this`; a finger-up subscription left behind would call into a destroyed
// player.
void PlayerCharacter::OnDestroy() {
    // The finger-up event is global and outlives the level scene.
    Input::OnFingerUp().Remove(_fingerUpToken);
    _fingerUpToken = {};
    Died.Remove(_diedToken);
    _diedToken = {};
}

// --- Abilities -----------------------------------------------------------------------------

PlayerCharacter::Ability* PlayerCharacter::GetAbilityFromType(AbilityType type) {
    switch (type) {
        case AbilityType::Bite:
            return &biteAbility;
        case AbilityType::Dash:
            return &dashAbility;
        case AbilityType::Grapple:
            return &grappleAbility;
        case AbilityType::Punch:
            return &punchAbility;
        case AbilityType::Vomit:
            return &vomitAbility;
        case AbilityType::None:
            return nullptr;
    }
    return nullptr;  // values outside the list map to no ability
}

// Writes the shared equipment for later levels and the local slot for this one. Without GameData
// only the slot changes, and GetAbilityType goes on answering None. The slot's running cooldown is
// kept, so the new ability waits out what the old one left.
void PlayerCharacter::SetAbilityType(int index, AbilityType type) {
    CheckSlot(index);
    const auto slot = static_cast<std::size_t>(index);
    if (GameData* shared = data.Get()) shared->Abilities[slot] = type;
    _activeAbilities[slot] = GetAbilityFromType(type);
}

AbilityType PlayerCharacter::GetAbilityType(int index) const {
    CheckSlot(index);
    const GameData* shared = data.Get();
    return shared != nullptr ? shared->Abilities[static_cast<std::size_t>(index)] : AbilityType::None;
}

// Null for an empty slot.
const PlayerCharacter::Ability* PlayerCharacter::ActiveAbility(int index) const {
    CheckSlot(index);
    return _activeAbilities[static_cast<std::size_t>(index)];
}

// Runs down only with separate cooldowns; in the other modes it keeps the value set at the slot's
// last use.
float PlayerCharacter::Cooldown(int index) const {
    CheckSlot(index);
    return _cooldowns[static_cast<std::size_t>(index)];
}

void PlayerCharacter::PlayActionParticle() {
    // Every ability used plays the area ability's particle effect on the player, whichever
    // ability it is.
    if (ParticleEffect* effect = vomitAbility.vomitParticle.Get()) effect->Play();
}

void PlayerCharacter::SetTrigger(std::string_view name) {
    if (Animator* animator = _animator.Get()) animator->SetTrigger(name);
}

// --- Rage ----------------------------------------------------------------------------------

void PlayerCharacter::SetRage(float value) {
    // The state on entry decides both branches below, so one call can start or end berserk but not
    // do both.
    const bool wasBerserking = _berserking;
    // The inner max keeps the upper bound from falling below 0, for which `std::clamp` is
    // undefined.
    _rage = std::clamp(value, 0.0f, static_cast<float>(std::max(0, maxRage)));
    if (HealthBar* bar = rageBar.Get()) bar->UpdateBar(_rage, 0.0f, static_cast<float>(maxRage), true);

    if (!wasBerserking && _rage >= static_cast<float>(berserkThreshold)) {
        _berserking = true;
        if (FeedbackSet* feedback = berserkFeedback.Get()) feedback->Play();
    }
    // With a threshold of 60, a fall to 59 ends berserk at once, unless `berserkLastsUntilEmpty`
    // holds it until 0. The clamp above makes the exact comparison with 0 reliable.
    if (wasBerserking &&
        (_rage == 0.0f || (!berserkLastsUntilEmpty && _rage < static_cast<float>(berserkThreshold)))) {
        _berserking = false;
        if (FeedbackSet* feedback = berserkFeedback.Get()) feedback->Stop();
    }
}

// --- Frame ---------------------------------------------------------------------------------

void PlayerCharacter::Update() {
    const float dt = Time::deltaTime();
    // Done before MoveStep, so that the speed follows this frame's berserk state.
    SetRage(_rage - rageLossPerSecond * dt);
    if (!_handlingAbility) ReadInput();
    MoveStep(dt);
    PassiveAttackStep();
    if (useCooldowns) CooldownStep(dt);
}

void PlayerCharacter::ReadInput() {
    const Joystick* joystick = _joystick.Get();
    _inputDir = joystick != nullptr ? joystick->Direction() : Vector2{0.0f, 0.0f};
    _moveDir = {_inputDir.x, 0.0f, _inputDir.y};
    // The animator gets the squared length: a half-pushed stick sends 0.25.
    if (Animator* animator = _animator.Get()) animator->SetFloat("Moving", Math::SqrMagnitude(_moveDir));
    // A tap made during an ability stays set until input is read again, so it fires right after;
    // several such taps merge into one.
    if (_actionTriggered) {
        _actionTriggered = false;
        StartSequence(HandleAction());
    }
}

void PlayerCharacter::MoveStep(float dt) {
    // Also keeps a zero direction away from LookRotation.
    if (glm::dot(_inputDir, _inputDir) < DEAD_ZONE_SQR) return;
    const float speed = baseMoveSpeed * (_berserking ? berserkSpeedMultiplier : 1.0f);
    // The direction is normalized, so beyond the dead zone the stick's deflection does not change
    // the speed. A base speed of 5 with a berserk multiplier of 1.5 moves 0.15 units in a 0.02 s
    // frame.
    Move(Math::SafeNormalize(_moveDir) * (speed * dt));
    transform().SetRotation(Math::LookRotation(_moveDir, Math::UP));
}

CollisionFlags PlayerCharacter::Move(const Vector3& motion) {
    if (CharacterController* controller = _controller.Get()) return controller->Move(motion);
    // Without a mover the body is shifted directly, with no collision, and no contact is reported.
    transform().SetPosition(transform().position() + motion);
    return CollisionFlags::None;
}

void PlayerCharacter::PassiveAttackStep() {
    if (_handlingPassiveAttack) return;  // the search has no side effects: skip it while one runs
    const Ref<Damageable> target =
        FCMathf::GetClosestValidTarget(gameObject(), aggroRadius, visionAngle, targetLayer, true);
    if (target && target->IsAlive()) StartSequence(PerformPassiveAttack(passiveAttackDuration, target));
}

void PlayerCharacter::CooldownStep(float dt) {
    if (useCombinedCooldown) {
        _combinedCooldown = std::max(0.0f, _combinedCooldown - dt);
        if (HealthBar* bar = abilityBar1.Get()) {
            // The bar fills as the time runs out: with a total of 5 s and 2 s left it shows 3 of
            // 5.
            bar->UpdateBar(_totalCombinedCooldown - _combinedCooldown, 0.0f, _totalCombinedCooldown, true);
        }
        return;
    }
    // Stopping at 0 is what HandleAction takes as ready.
    for (float& c : _cooldowns) c = std::max(0.0f, c - dt);
    const std::array<HealthBar*, 2> bars{abilityBar1.Get(), abilityBar2.Get()};
    for (std::size_t i = 0; i < 2; ++i) {
        const Ability* a = _activeAbilities[i];
        if (a == nullptr || bars[i] == nullptr) continue;  // an empty slot leaves its bar alone
        bars[i]->UpdateBar(a->cooldown - _cooldowns[i], 0.0f, a->cooldown, true);
    }
}

void PlayerCharacter::LateUpdate() {
    Transform& body = transform();
    const Vector3 position = body.position();
    // Comes after Update's motion, so height gained there is dropped and the player stays on the
    // plane y = 0.
    body.SetPosition({position.x, 0.0f, position.z});

    // The lookahead scales with the deflection: a half-pushed stick and a distance of 4 put the
    // point 2 units ahead. When the stick is released, the last point stays.
    if (Math::SqrMagnitude(_moveDir) > DEAD_ZONE_SQR) {
        _desiredTargetCamPos = Vector3{position.x, 0.0f, position.z} + _moveDir * camLookaheadDistance;
    }
    if (GameObject* target = camTarget.Get()) {
        // The exponential makes the easing independent of frame rate: two 0.02 s steps towards a
        // fixed point cover as much as one of 0.04 s. A sharpness of 5 gives a blend of about
        // 0.095 for 0.02 s.
        const float blend = 1.0f - std::exp(-camLookaheadSharpness * Time::deltaTime());
        Transform& cam = target->transform();
        cam.SetPosition(Math::Lerp(cam.position(), _desiredTargetCamPos, blend));
    }
}

// --- Sequences -----------------------------------------------------------------------------

Sequence PlayerCharacter::HandleAction() {
    if (useCooldowns && useCombinedCooldown) {
        if (_combinedCooldown > 0.0f) co_return;  // the tap is spent
        // Charged at the tap, before any ability runs, so the timer already counts down while they
        // act.
        _combinedCooldown = _totalCombinedCooldown;
    }
    // Set after the early return above, so a tap spent on a running cooldown does not block input.
    _handlingAbility = true;
    bool usedAbility = false;
    for (std::size_t i = 0; i < 2; ++i) {
        Ability* ability = _activeAbilities[i];
        // A slot is ready when cooldowns are off, when the combined timer has already let the tap
        // through, or when its own timer is at 0. A slot that is not ready is skipped without
        // stopping the other.
        if (ability == nullptr || !(!useCooldowns || useCombinedCooldown || _cooldowns[i] <= 0.0f)) continue;
        usedAbility = true;
        _cooldowns[i] = ability->cooldown;
        SetTrigger("Special");
        PlayActionParticle();
        // The second slot is looked at only when the first ability has ended, so its timer may
        // have run out in the meantime.
        co_await ability->Handle(Ref<PlayerCharacter>(this));
    }
    // Granted once per tap, even when both abilities were used.
    if (usedAbility) SetRage(_rage + static_cast<float>(ragePerAttack));
    _handlingAbility = false;
}

Sequence PlayerCharacter::PerformPassiveAttack(float duration, Ref<Damageable> target) {
    _handlingPassiveAttack = true;
    SetTrigger(Random::Range(1, 3) == 1 ? "Attack1" : "Attack2");
    const float half = duration * 0.5f;
    co_await WaitForSeconds(half);
    // The hit lands halfway through, at 0.3 s of a 0.6 s attack. The handle is resolved only now
    // because the target may be gone by then; its distance is not tested again.
    if (Damageable* victim = target.Get()) victim->TakeDamage(passiveAttackDamage);
    co_await WaitForSeconds(half);
    _handlingPassiveAttack = false;
}

// --- Events --------------------------------------------------------------------------------

void PlayerCharacter::HandleFingerUp() { _actionTriggered = true; }

// Runs for anything that raises `Died`, so InvokeDeathCallback loses the level too, whatever the
// health. A scene with no level controller is left as it is.
void PlayerCharacter::DeathHandler(Damageable& dead) {
    (void)dead;
    if (ILevelFlow* level = FindObjectOfType<ILevelFlow>()) level->LoseLevel();
}

// --- Fields --------------------------------------------------------------------------------

void PlayerCharacter::VisitFields(FieldVisitor& visitor) {
    // Rage, cooldown timers and slot pointers are run state and are not visited; the slots are
    // filled in Start.
    Damageable::VisitFields(visitor);
    visitor.Field("camTarget", camTarget);
    visitor.Field("camLookaheadDistance", camLookaheadDistance);
    visitor.Field("camLookaheadSharpness", camLookaheadSharpness);
    visitor.Field("baseMoveSpeed", baseMoveSpeed);
    visitor.Field("data", data);
    visitor.Field("useCooldowns", useCooldowns);
    visitor.Field("useCombinedCooldown", useCombinedCooldown);
    visitor.Field("biteAbility", biteAbility);
    visitor.Field("dashAbility", dashAbility);
    visitor.Field("grappleAbility", grappleAbility);
    visitor.Field("vomitAbility", vomitAbility);
    visitor.Field("punchAbility", punchAbility);
    visitor.Field("maxRage", maxRage);
    visitor.Field("berserkThreshold", berserkThreshold);
    visitor.Field("ragePerAttack", ragePerAttack);
    visitor.Field("rageLossPerSecond", rageLossPerSecond);
    visitor.Field("berserkLastsUntilEmpty", berserkLastsUntilEmpty);
    visitor.Field("berserkFeedback", berserkFeedback);
    visitor.Field("rageBar", rageBar);
    visitor.Field("berserkDamageMultiplier", berserkDamageMultiplier);
    visitor.Field("berserkSpeedMultiplier", berserkSpeedMultiplier);
    visitor.Field("passiveAttackDuration", passiveAttackDuration);
    visitor.Field("passiveAttackDamage", passiveAttackDamage);
    visitor.Field("aggroRadius", aggroRadius);
    visitor.Field("visionAngle", visionAngle);
    visitor.Field("targetLayer", targetLayer);
    visitor.Field("abilityBar1", abilityBar1);
    visitor.Field("abilityBar2", abilityBar2);
}

}  // namespace Game
