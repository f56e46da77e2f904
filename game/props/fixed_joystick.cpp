/*
 * Registers the joystick by name, with Platform::Joystick as its base.
 */
#include "game/props/fixed_joystick.hpp"

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::FixedJoystick, "FixedJoystick", Platform::Joystick)
