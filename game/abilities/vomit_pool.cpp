/*
 * Drives the pool on a countdown: Initialize arms it, Update runs the remaining time down and
 * calls Tick when one is due, and the object is destroyed at zero.
 */
#include "game/abilities/vomit_pool.hpp"

#include "game/enemies/enemy.hpp"
#include "game/enemies/overlap_scratch.hpp"
#include "game/props/ground_reach.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Player::Abilities::VomitPool, "VomitPool")

namespace Game::Player::Abilities {

using namespace Platform;

void VomitPool::Initialize(const VomitAbility& data) {
    _data = data;
    if (GameObject* visual = graphics.Get()) {
        // Measured from the current position, so the pool must already be in place when Initialize
        // is called.
        const float shown = GroundReach(transform().position(), _data.radius, walls);
        visual->transform().SetLocalScale({shown, 1.0f, shown});
    }
    _remainingTime = _data.duration;
    _active = true;
    _nextTickTime = _data.duration - (damageImmediately ? 0.0f : _data.tickRate);
}

void VomitPool::Update() {
    if (!_active) return;
    _remainingTime -= Time::deltaTime();
    // Both values count down. With a duration of 3, a `tickRate` of 1 and `damageImmediately`,
    // ticks fall due below 3, 2 and 1, and below 0 if the last frame overshoots.
    if (_nextTickTime > _remainingTime) Tick();
    if (_remainingTime <= 0.0f) Destroy(gameObject());
}

void VomitPool::Tick() {
    ++_ticks;
    const auto amount = static_cast<float>(_data.damage);
    OverlapScratch scratch;
    for (Collider* collider : scratch.Sphere(transform().position(), _data.radius, Physics::ALL_LAYERS)) {
        if (Enemy* enemy = collider->gameObject().GetComponent<Enemy>()) enemy->TakeDamage(amount);
    }
    // Stepped from the due time, not the current one, so a late tick does not delay those after
    // it.
    _nextTickTime -= _data.tickRate;
}

void VomitPool::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("graphics", graphics);
    visitor.Field("damageImmediately", damageImmediately);
    visitor.Field("walls", walls);
}

}  // namespace Game::Player::Abilities
