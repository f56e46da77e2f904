/*
 * Registers the pointer blocker as a Widget type for scenes.
 */
#include "platform/ui/pointer_blocker.hpp"

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::PointerBlocker, "PointerBlocker", Platform::Widget)
