/*
 * Steers a rigid body at the player by turning its object and then pushing it forward, frame by
 * frame, with the body and player found once in Start.
 */
#include "game/props/chaser.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Chaser, "Chaser")

namespace Game {

using namespace Platform;

void Chaser::Start() {
    _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());
}

void Chaser::Update() {
    Rigidbody* body = _rb.Get();
    const PlayerCharacter* player = _player.Get();
    if (body == nullptr || player == nullptr) return;
    const Vector3 target = player->transform().position();
    // Strictly nearer, so a `range` of 0 switches the chase off.
    if (!(Math::Distance(transform().position(), target) < range)) return;
    transform().LookAt(target, Math::UP);
    // Relative force follows local z, hence the turn first. A speed of 600 and a 0.02 s frame give
    // a force of 12.
    body->AddRelativeForce({0.0f, 0.0f, speed * Time::deltaTime()}, ForceMode::Force);
}

void Chaser::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("range", range);
    visitor.Field("speed", speed);
}

}  // namespace Game
