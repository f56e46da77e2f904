#pragma once
// The fixed-position variant of the on-screen joystick: its stick always centres at
// `fixedCenter` instead of where the finger went down. It has no settings of its own; the
// player finds it like any joystick.
//
//   {"type": "FixedJoystick", "fixedCenter": [0.5, 0.18], "radius": 0.12}

#include "platform/ui/joystick.hpp"

namespace Game {

class FixedJoystick : public Platform::Joystick {
public:
    FixedJoystick() { mode = Platform::JoystickMode::Fixed; }
};

}  // namespace Game
