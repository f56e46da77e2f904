/*
 * Registers the pin component with the scene's type registry and exposes its option names, but not
 * the delay, to field visitors.
 */
#include "game/shell/debug_options_pin.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::DebugOptionsPin, "DebugOptionsPin")

namespace Game {

void DebugOptionsPin::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("optionsToPin", optionsToPin);
}

}  // namespace Game
