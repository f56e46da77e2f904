#include "game/props/outline_tweaker.hpp"

#include "platform/input/input.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::OutlineTweaker, "OutlineTweaker")

namespace Game {

using namespace Platform;

void OutlineTweaker::Start() {
    Outline* outline = GetComponent<Outline>();
    if (outline == nullptr) return;
    // A target of 0 would make the factor infinite: leave the outline as authored then.
    if (!(target > 0.0f)) return;
    _factor = Input::screenSize().x / target;
    outline->width *= _factor;
}

void OutlineTweaker::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("target", target);
}

}  // namespace Game
