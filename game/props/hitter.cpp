/*
 * Finds a body and a player at start and exposes three settings to the field visitor.
 */
#include "game/props/hitter.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Hitter, "Hitter")

namespace Game {

using namespace Platform;

void Hitter::Start() {
    _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());
}

// The two found references are left out, as Start looks them up again.
void Hitter::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("speed", speed);
    visitor.Field("range", range);
    visitor.Field("damage", damage);
}

}  // namespace Game
