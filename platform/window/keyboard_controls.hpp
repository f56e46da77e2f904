#pragma once
// Desktop play without a touch screen: WASD or the arrow keys steer every on-screen joystick of
// the scene, and Space taps the screen (which is what fires the player's action).
//
// The keys drive a joystick through `Joystick::SetDirection`, which a finger on the stick
// overrides. Directions are only written when they change (or a new scene brings new sticks),
// so bots that set directions themselves are left alone while no steering key is held.

#include <cstdint>

#include "platform/core/math.hpp"

namespace Platform {

class EventPump;

// The stick direction for the held keys: each axis -1, 0 or 1, diagonals normalised to length 1,
// opposite keys cancelling.
Vector2 KeyboardStickDirection(bool up, bool down, bool left, bool right);

class KeyboardControls {
public:
    // `tapPoint`: where Space taps, as fractions of the screen (origin bottom-left).
    explicit KeyboardControls(Vector2 tapPoint = {0.5f, 0.8f}) : _tapPoint(tapPoint) {}

    // Reads the held keys from `pump` and applies them; call after pumping, before the poll.
    void Apply(const EventPump& pump);

private:
    Vector2 _tapPoint;
    Vector2 _applied{0.0f, 0.0f};
    int _sceneHandle = 0;
    bool _spaceWasHeld = false;
};

}  // namespace Platform
