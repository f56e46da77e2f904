#pragma once
// The on-screen joystick: a stick worked by one finger, read by game code as a direction.
//
// Contract:
// - `Direction()` has each component in [-1, 1]: (1, 0) is full right, (0, 1) full up (screen
//   up, which the game maps to world forward). A finger's deflection is its offset from the
//   stick's centre divided by the handle range (`radius` × screen width), capped at length 1;
//   deflections shorter than `deadZone` read as zero.
// - The first finger that goes down inside the activation area (`areaMin`..`areaMax`, fractions
//   of the screen, origin bottom-left) takes the stick until it is lifted; other fingers are
//   ignored meanwhile, and so are fingers that went down on the UI (`Finger::onUi`). A `Floating` stick
//   centres where that finger went down; a `Fixed` one always centres at `fixedCenter`.
// - `SetDirection` injects a direction (bots, tests): it is what the stick reads while no finger
//   holds it, each component clamped to [-1, 1]. It stays until changed; `SetDirection({0, 0})`
//   releases the stick again.
// - Reading the direction is always current for the frame (it looks at the finger's position
//   when asked), so the order of components in a frame does not matter. No allocation.

#include <cstdint>
#include <span>

#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

enum class JoystickMode : std::int32_t { Floating = 0, Fixed = 1 };
std::span<const EnumEntry> DescribeEnum(JoystickMode);

class Joystick : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    JoystickMode mode = JoystickMode::Floating;
    // Centre of a fixed stick, in fractions of the screen.
    Vector2 fixedCenter{0.5f, 0.18f};
    // Handle range as a fraction of the screen width.
    float radius = 0.12f;
    float deadZone = 0.0f;
    Vector2 areaMin{0.0f, 0.0f};
    Vector2 areaMax{1.0f, 0.65f};

    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    void SetDirection(Vector2 direction);

    // True while a finger works the stick.
    bool IsHeld() const { return _fingerIndex >= 0; }
    // Screen position of the stick's centre (meaningful while held, or always for a fixed stick).
    Vector2 CenterScreenPosition() const;

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void HandleFingerDown(const Finger& finger);
    void HandleFingerUp(const Finger& finger);
    bool InArea(Vector2 screenPosition) const;

    Vector2 _injected{0.0f, 0.0f};
    Vector2 _origin{0.0f, 0.0f};
    int _fingerIndex = -1;
    EventToken _downToken;
    EventToken _upToken;
};

}  // namespace Platform
