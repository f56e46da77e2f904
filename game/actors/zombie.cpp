/*
 * Runs one horde member from creation to corpse. Each frame Update settles the state and the
 * target handles first, because MoveStep and AttackStep read them to decide where to walk and what
 * to bite. The handles are resolved again at each use, so a target removed from the scene reads as
 * null and the zombie falls back to its leader. Awake hooks DeathHandler to the Died event, and
 * that handler strips the body of what made it act.
 */
#include "game/actors/zombie.hpp"

#include "game/actors/player_character.hpp"
#include "game/enemies/fc_mathf.hpp"
#include "platform/core/random.hpp"
#include "platform/core/run_state.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Zombie, "Zombie", Game::Damageable)

namespace Game {

using namespace Platform;

Zombie::Zombie() = default;
Zombie::~Zombie() = default;

// --- Creation --------------------------------------------------------------------------------

void Zombie::Awake() {
    Damageable::Awake();
    _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());
    _controller = Ref<CharacterController>(GetComponent<CharacterController>());
    StartSequence(StartInvulnerability());
    const glm::vec2 disc = Random::InsideUnitCircle();
    // The disc's second coordinate becomes z, so (0.6, -0.3) gives the offset (0.6, 0, -0.3). It
    // is drawn once, so zombies sharing a target keep their own places around it.
    _followOffset = {disc.x, 0.0f, disc.y};
    Died.Add([this](Damageable& dead) { DeathHandler(dead); });
}

Sequence Zombie::StartInvulnerability() {
    SetInvulnerable(true);
    co_await WaitForSeconds(startInvulnerabilityDuration);
    SetInvulnerable(false);
}

void Zombie::Consume() {
    if (PlayerCharacter* player = _player.Get()) player->Heal(consumeHealthBonus);
}

// --- Frame -----------------------------------------------------------------------------------

void Zombie::Update() {
    const float dt = Time::deltaTime();
    if (const Damageable* target = _attackTarget.Get(); target != nullptr && target->IsAlive()) {
        _state = ZombieState::Attack;
        _followTarget = Ref<GameObject>(target->gameObject());
    } else {
        _state = ZombieState::FollowLeader;
        const PlayerCharacter* player = _player.Get();
        _followTarget = player != nullptr ? Ref<GameObject>(player->ZombieRallyOrigin()) : Ref<GameObject>();
        // Overwritten even when the search finds nothing, which also drops the handle to a target
        // that has died.
        _attackTarget =
            FCMathf::GetClosestValidTarget(gameObject(), aggroRadius, visionAngle, targetLayer, true);
    }
    MoveStep(dt);
    if (_state == ZombieState::Attack) AttackStep(dt);
}

void Zombie::MoveStep(float dt) {
    const GameObject* followed = _followTarget.Get();
    if (followed == nullptr) return;  // no player in the scene: nothing to follow
    const Transform& leader = followed->transform();
    // With the leader at z = 10 facing +z and a followDistance of 2, the point is z = 8. A zombie
    // coming from behind halts within 2 of it, near z = 6, so about 4 behind the leader.
    const Vector3 offset = _state == ZombieState::Attack ? _followOffset : -leader.forward() * followDistance;
    Vector3 destination = leader.position() + offset;
    destination.y = 0.0f;

    Transform& body = transform();
    const Vector3 position = body.position();
    Vector3 direction = destination - position;
    direction.y = 0.0f;

    if (!_knockbackActive && Math::Distance(destination, position) > followDistance) {
        const Vector3 step = Math::SafeNormalize(direction) * (moveSpeed * dt);
        if (CharacterController* mover = _controller.Get()) {
            mover->Move(step);
        } else {
            body.SetPosition(position + step);
        }
    }
    // Standing exactly on the point gives no direction: keep the facing rather than snap to +z.
    if (Math::SqrMagnitude(direction) > 0.0f) body.SetRotation(Math::LookRotation(direction, Math::UP));
}

void Zombie::AttackStep(float dt) {
    // Runs down only while attacking and may pass below 0. A bite sets it to the full
    // attackCooldown rather than adding to it, so time spent out of reach saves up no extra bites.
    _attackCooldownRemaining -= dt;
    const GameObject* followed = _followTarget.Get();
    if (followed == nullptr) return;
    const float distance = Math::Distance(followed->transform().position(), transform().position());
    if (_attackCooldownRemaining > 0.0f || distance > attackRange) return;

    _attackCooldownRemaining = attackCooldown;
    Damageable* target = _attackTarget.Get();
    if (target == nullptr) return;
    if (Painter* splats = painter.Get()) splats->ResetTimer();
    target->TakeDamage(attackDamage);
    if (FeedbackSet* feedback = attackFeedback.Get()) {
        // Stopping first lets a bite restart feedback that is still playing from the bite before.
        feedback->Stop();
        feedback->Play();
    }
    if (ZombieAnimations* animations = zombieAnimations.Get()) animations->PlayAttackAnim();
}

void Zombie::LateUpdate() {
    Transform& body = transform();
    const Vector3 position = body.position();
    // MoveStep measures its distance to a point at height 0, so leftover height would count as
    // distance still to walk.
    if (position.y != 0.0f) body.SetPosition({position.x, 0.0f, position.z});
}

// --- Death -----------------------------------------------------------------------------------

void Zombie::DeathHandler(Damageable& dead) {
    (void)dead;
    if (ZombieAnimations* animations = zombieAnimations.Get()) animations->PlayDeathAnim();
    if (Outline* rim = outline.Get()) rim->SetEnabled(false);
    if (Collider* collider = myCol.Get()) collider->SetEnabled(false);
    // Losing the mover is also the signal for ZombieAnimations to remove itself, so the death
    // trigger has to be set before this.
    if (CharacterController* mover = _controller.Get()) Destroy(*mover);
    Destroy(*this);
}

// --- Fields ----------------------------------------------------------------------------------

void Zombie::VisitFields(FieldVisitor& visitor) {
    Damageable::VisitFields(visitor);
    visitor.Field("visionAngle", visionAngle);
    visitor.Field("startInvulnerabilityDuration", startInvulnerabilityDuration);
    visitor.Field("moveSpeed", moveSpeed);
    visitor.Field("followDistance", followDistance);
    visitor.Field("attackRange", attackRange);
    visitor.Field("attackCooldown", attackCooldown);
    visitor.Field("attackDamage", attackDamage);
    visitor.Field("aggroRadius", aggroRadius);
    visitor.Field("attackFeedback", attackFeedback);
    visitor.Field("targetLayer", targetLayer);
    visitor.Field("zombieAnimations", zombieAnimations);
    visitor.Field("outline", outline);
    visitor.Field("painter", painter);
    visitor.Field("myCol", myCol);
}

namespace {
// The bonus is static and outlives any one zombie, so without this reset a changed value would
// carry over into the next run.
const Platform::RunState::Reset RESET_BONUS{
    [] { Zombie::consumeHealthBonus = Zombie::DEFAULT_CONSUME_HEALTH_BONUS; }};
}  // namespace

}  // namespace Game
