/*
 * Drives an enemy that may hit, shoot, walk and chase, each switched on by its own flag. Start
 * reserves pooled effects and hooks the damage and death events; a damage event starts a stun that
 * Update waits out. Update then runs down the cooldowns, picks a threat through FindHighestThreat
 * and chooses an action by how far away that threat is. Hits and shots also need the combatant's
 * leave, asked before the attack and recorded after it. A separate registry counts the zombies
 * attacking this enemy.
 */
#include "game/enemies/enemy.hpp"

#include <algorithm>
#include <cmath>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/fc_mathf.hpp"
#include "platform/core/time.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Enemy, "Enemy", Game::Damageable)

namespace Game {

using namespace Platform;

Enemy::Enemy() : Damageable(ActorKind::Enemy) {}
Enemy::~Enemy() = default;

// --- Zombie-attack registry ------------------------------------------------------------------

bool Enemy::IsValidZombieTarget() const {
    // The limit is a float compared with a whole count, so 2.5 still admits a third zombie, and 0
    // admits none. Registering does not test the limit itself, so a caller has to ask here first.
    return static_cast<float>(_zombieAttacks.size()) < maxZombieAttacks;
}

void Enemy::RegisterZombieAttack(Zombie& zombie) {
    const Ref<Zombie> handle(zombie);
    // A zombie registered twice still takes one place, so a single unregister frees it.
    if (std::find(_zombieAttacks.begin(), _zombieAttacks.end(), handle) == _zombieAttacks.end()) {
        _zombieAttacks.push_back(handle);
    }
}

void Enemy::UnregisterZombieAttack(Zombie& zombie) {
    const Ref<Zombie> handle(zombie);
    if (auto it = std::find(_zombieAttacks.begin(), _zombieAttacks.end(), handle);
        it != _zombieAttacks.end()) {
        _zombieAttacks.erase(it);
    }
}

// --- First frame -----------------------------------------------------------------------------

namespace {

// Clones of an effect that one enemy can have in play at once: one per `interval` over its
// `lifetime`, and one more.
int InPlay(float lifetime, float interval) {
    // Written as negated comparisons so that a NaN also ends here, along with zero and negative
    // values; this keeps the division below valid.
    if (!(interval > 0.0f) || !(lifetime > 0.0f)) return 1;
    // A lifetime of 2 s at an interval of 0.75 s gives ceil(2.67) + 1 = 4 clones. A lifetime of 5
    // s at 0.5 s would give 11 and is held at 8.
    return std::min(8, static_cast<int>(std::ceil(lifetime / interval)) + 1);
}

// How long a spawned clone stays out of its pool: its own life plus the longest effect it
// leaves behind (an impact detached from a shot plays on after the shot is gone).
float Lifetime(const GameObject& clone, float own) {
    float longest = own;
    for (const ParticleEffect* effect : clone.GetComponentsInChildren<ParticleEffect>(true)) {
        // Effects are counted from the end of the clone's own life: with own = 2 and effects of
        // 0.5 and 1.5 s the result is 3.5. A clone without effects keeps its own value.
        longest = std::max(longest, own + effect->duration);
    }
    return longest;
}

}  // namespace

void Enemy::Start() {
    // The shots and sparks of a fight come from pools made now, while the level loads.
    if (const Projectile* shot = projectileTemplate.Get()) {
        const int shots = InPlay(Lifetime(shot->gameObject(), shot->duration), shootCooldown);
        ReserveSpawns(shot->gameObject(), shots);
        // Impacts get the same count as shots, since that count already covers the time an impact
        // plays on.
        if (const GameObject* impact = shot->hitTemplate.Get()) ReserveSpawns(*impact, shots);
    }
    if (const GameObject* spark = hitFeedbackTemplate.Get()) {
        // A spark has no duration of its own here, so its effects alone decide how long it stays
        // in play.
        ReserveSpawns(*spark, InPlay(Lifetime(*spark, 0.0f), hitCooldown));
    }
    // Set, not added: further damage during a stun restarts it at the full length instead of
    // stacking.
    _damagedToken = Damaged.Add([this] { _stunCooldownRemaining = stunCooldown; });
    _combatant = Ref<Level::Combatant>(GetComponent<Level::Combatant>());
    _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    _diedToken = Died.Add([this](Damageable&) {
        if (playerHealthBoostOnKill <= 0.0f) return;
        if (PlayerCharacter* player = _player.Get()) player->Heal(playerHealthBoostOnKill);
    });
}

void Enemy::OnDestroy() {
    // Both handlers capture this enemy, so they must not outlive it.
    Damaged.Remove(_damagedToken);
    Died.Remove(_diedToken);
    _damagedToken = {};
    _diedToken = {};
}

// --- Frame -----------------------------------------------------------------------------------

void Enemy::Update() {
    const float dt = Time::deltaTime();
    Rigidbody* body = _rb.Get();
    // Clears last frame's speed, so a chase lasts only as long as each frame renews it; a stunned
    // enemy or one without a threat stands still.
    if (body != nullptr) body->SetVelocity(Math::ZERO);

    // All cooldowns run down before the stun test, so an attack can become ready during a stun.
    _stunCooldownRemaining -= dt;
    _hitCooldownRemaining -= dt;
    _shootCooldownRemaining -= dt;
    _walkCooldownRemaining -= dt;
    if (_stunCooldownRemaining > 0.0f) return;

    FindHighestThreat();
    Damageable* threat = _highestThreat.Get();
    if (threat == nullptr) return;

    const Vector3 threatPosition = threat->transform().position();
    const float distance = Math::Distance(transform().position(), threatPosition);
    // A large threat is reached sooner: at distance 3 with an extra range of 1.2, reach is 1.8 and
    // a hitRange of 2 is enough.
    const float reach = std::max(0.0f, distance - threat->ExtraHitRange());

    // The first range that matches claims the frame even while its cooldown runs, so an enemy that
    // can do both does not shoot at a threat within hitting range.
    if (hitter && reach < hitRange) {
        // If combat is refused the cooldown is not restarted, so the attack is tried again next
        // frame.
        if (_hitCooldownRemaining <= 0.0f && MayEnterCombat()) {
            Hit(*threat);
            RegisterCombat();
            _hitCooldownRemaining = hitCooldown;
        }
    } else if (shooter && reach < shootRange) {
        LookAtHorizontal(threatPosition, dt);
        if (ShooterAnimator* animations = shooterAnimator.Get()) animations->TargetInSight(true);
        if (_shootCooldownRemaining <= 0.0f && MayEnterCombat()) {
            Shoot();
            RegisterCombat();
            _shootCooldownRemaining = shootCooldown;
        }
    } else if (walker && _walkCooldownRemaining <= 0.0f) {
        if (!_knockbackActive && body != nullptr) {
            body->AddRelativeForce({0.0f, 0.0f, walkSpeed * dt}, ForceMode::Force);
        }
        _walkCooldownRemaining = walkCooldown;
    }

    // Separate from the chain above, so an enemy can shoot and close in during the same frame.
    // Within chaseMinDistance it stops advancing.
    if (chaser && chaseMinDistance < reach && reach < chaseRange) {
        LookAtHorizontal(threatPosition, dt);
        if (!_knockbackActive && body != nullptr)
            body->SetVelocity(transform().forward() * (chaseSpeed * dt));
    }
}

void Enemy::FindHighestThreat() {
    // A shooter searches only to shootRange, even if it also chases farther. Other enemies, plain
    // hitters included, search to chaseRange, which therefore has to cover their hitRange.
    const float radius = shooter ? shootRange : chaseRange;
    _highestThreat = FCMathf::GetClosestValidTarget(gameObject(), radius, awarenessCircleDegrees,
                                                    priorityThreatLayer, false);
    // Ordinary threats count only when no priority one is found, so a priority threat at 9 units
    // wins over an ordinary one at 2.
    if (!_highestThreat) {
        _highestThreat =
            FCMathf::GetClosestValidTarget(gameObject(), radius, awarenessCircleDegrees, threatLayer, false);
    }
}

bool Enemy::MayEnterCombat() const {
    // An enemy without a combatant is not limited (a template that left it out).
    const Level::Combatant* combatant = _combatant.Get();
    return combatant == nullptr || combatant->CanEnterCombat();
}

void Enemy::RegisterCombat() {
    if (Level::Combatant* combatant = _combatant.Get()) combatant->RegisterCombatValue();
}

void Enemy::Hit(Damageable& threat) {
    // The effect is optional and appears at the enemy, not at the threat; the damage is dealt
    // either way.
    if (const GameObject* effect = hitFeedbackTemplate.Get())
        Spawn(*effect, transform().position(), Math::Identity());
    threat.TakeDamage(static_cast<float>(hitDamage));
}

void Enemy::Shoot() {
    if (ShooterAnimator* animations = shooterAnimator.Get()) animations->PlayShootAnimation();
    if (TweenAnimation* recoil = shootTween.Get()) recoil->Restart();
    const Projectile* shot = projectileTemplate.Get();
    if (shot == nullptr) return;
    // Without a muzzle the shot leaves from the enemy itself.
    const GameObject* muzzle = projectileOrigin.Get();
    const Vector3 origin = muzzle != nullptr ? muzzle->transform().position() : transform().position();
    // The shot takes the enemy's rotation, not the muzzle's or the exact direction to the threat,
    // so a turn still under way shows in its heading.
    Spawn(shot->gameObject(), origin, transform().rotation());
}

void Enemy::LookAtHorizontal(const Vector3& threatPosition, float dt) {
    const Vector3 position = transform().position();
    const Vector3 flat{threatPosition.x - position.x, 0.0f, threatPosition.z - position.z};
    // A threat straight above or below gives no direction to turn to.
    if (Math::SqrMagnitude(flat) <= 0.0f) return;
    const Quaternion desired = Math::LookRotation(flat, Math::UP);
    Transform& placement = transform();
    // The turn is capped per frame in proportion to dt, so a full turn takes the same time at any
    // frame rate.
    placement.SetLocalRotation(
        Math::RotateTowards(placement.localRotation(), desired, TURN_DEGREES_PER_SECOND * dt));
}

// --- Fields ----------------------------------------------------------------------------------

void Enemy::VisitFields(FieldVisitor& visitor) {
    // The settings are visited after the base's own; cooldowns, the current threat and the zombie
    // registry are run-time state and stay out.
    Damageable::VisitFields(visitor);
    visitor.Field("maxZombieAttacks", maxZombieAttacks);
    visitor.Field("playerHealthBoostOnKill", playerHealthBoostOnKill);
    visitor.Field("awarenessCircleDegrees", awarenessCircleDegrees);
    visitor.Field("stunCooldown", stunCooldown);
    visitor.Field("threatLayer", threatLayer);
    visitor.Field("priorityThreatLayer", priorityThreatLayer);
    visitor.Field("walker", walker);
    visitor.Field("walkSpeed", walkSpeed);
    visitor.Field("walkCooldown", walkCooldown);
    visitor.Field("chaser", chaser);
    visitor.Field("chaseRange", chaseRange);
    visitor.Field("chaseSpeed", chaseSpeed);
    visitor.Field("chaseMinDistance", chaseMinDistance);
    visitor.Field("hitter", hitter);
    visitor.Field("hitCooldown", hitCooldown);
    visitor.Field("hitRange", hitRange);
    visitor.Field("hitDamage", hitDamage);
    visitor.Field("hitFeedbackTemplate", hitFeedbackTemplate);
    visitor.Field("shooter", shooter);
    visitor.Field("shootCooldown", shootCooldown);
    visitor.Field("shootRange", shootRange);
    visitor.Field("shootTween", shootTween);
    visitor.Field("projectileTemplate", projectileTemplate);
    visitor.Field("projectileOrigin", projectileOrigin);
    visitor.Field("shooterAnimator", shooterAnimator);
}

}  // namespace Game
