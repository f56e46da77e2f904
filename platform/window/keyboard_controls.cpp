/*
 * Turns the held keys into a direction for the scene's joysticks and a tap on the screen,
 * remembering the last call's state so that a key held down does not act again every frame.
 */
#include "platform/window/keyboard_controls.hpp"

#include <glm/geometric.hpp>

#include "platform/input/input.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/window/event_pump.hpp"

namespace Platform {

Vector2 KeyboardStickDirection(bool up, bool down, bool left, bool right) {
    const Vector2 raw(static_cast<float>(static_cast<int>(right) - static_cast<int>(left)),
                      static_cast<float>(static_cast<int>(up) - static_cast<int>(down)));
    const float length = glm::length(raw);
    // Up and right give (1, 1) of length 1.41, hence (0.71, 0.71). With no key held the length is
    // 0 and must not be divided by.
    return length > 0.0f ? raw / length : raw;
}

void KeyboardControls::Apply(const EventPump& pump) {
    const Vector2 direction = KeyboardStickDirection(pump.IsHeld(Key::W) || pump.IsHeld(Key::UpArrow),
                                                     pump.IsHeld(Key::S) || pump.IsHeld(Key::DownArrow),
                                                     pump.IsHeld(Key::A) || pump.IsHeld(Key::LeftArrow),
                                                     pump.IsHeld(Key::D) || pump.IsHeld(Key::RightArrow));
    const int scene = SceneManager::GetActiveScene().handle;
    // Sticks of a new scene have not been given the held direction yet, although it still equals
    // _applied.
    const bool newSticks = scene != _sceneHandle && direction != Vector2(0.0f);
    if (direction != _applied || newSticks) {
        for (Joystick* stick : FindObjectsOfType<Joystick>()) stick->SetDirection(direction);
        _applied = direction;
        _sceneHandle = scene;
    }

    const bool space = pump.IsHeld(Key::Space);
    // Taps on the press only: a 1080 x 1920 screen and the default point give (540, 1536).
    if (space && !_spaceWasHeld) Input::InjectTap(Input::screenSize() * _tapPoint);
    _spaceWasHeld = space;
}

}  // namespace Platform
