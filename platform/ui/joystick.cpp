/*
 * Tracks one finger by its index and computes the stick's direction on demand. The finger events
 * only take and release the stick; Direction() looks the finger up in Input's current list each
 * time, so no deflection is stored between reads. With no finger held, the injected direction is
 * returned instead.
 */
#include "platform/ui/joystick.hpp"

#include <array>

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Joystick, "Joystick")

namespace Platform {

namespace {
constexpr std::array<EnumEntry, 2> MODES{{{"Floating", 0}, {"Fixed", 1}}};

Vector2 ClampAxes(Vector2 v) { return {Math::Clamp(v.x, -1.0f, 1.0f), Math::Clamp(v.y, -1.0f, 1.0f)}; }
}  // namespace

std::span<const EnumEntry> DescribeEnum(JoystickMode) { return MODES; }

Vector2 Joystick::CenterScreenPosition() const {
    // A floating stick has no origin of its own until a finger lands, so it reports fixedCenter
    // meanwhile.
    if (mode == JoystickMode::Fixed || _fingerIndex < 0) return fixedCenter * Input::screenSize();
    return _origin;
}

Vector2 Joystick::Direction() const {
    if (_fingerIndex < 0) return _injected;
    for (const Finger& finger : Input::fingers()) {
        if (finger.index != _fingerIndex) continue;
        const float range = radius * Input::screenSize().x;
        // Written as a negated comparison so that a NaN range is rejected along with zero and
        // negative ones before the division.
        if (!(range > 0.0f)) return {0.0f, 0.0f};
        Vector2 offset = (finger.screenPosition - CenterScreenPosition()) / range;
        const float length = glm::length(offset);
        if (length < deadZone || length <= 0.0f) return {0.0f, 0.0f};
        // Scaling the whole vector keeps its angle: (3, 4) has length 5 and becomes (0.6, 0.8),
        // where clamping each axis would give (1, 1).
        if (length > 1.0f) offset /= length;
        return ClampAxes(offset);
    }
    return {0.0f, 0.0f};  // lifted; the finger-up event releases the stick
}

// Clamped per axis, not by length, so an injected (1, 1) stays longer than a finger could produce.
void Joystick::SetDirection(Vector2 direction) { _injected = ClampAxes(direction); }

bool Joystick::InArea(Vector2 screenPosition) const {
    const Vector2 screen = Input::screenSize();
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return false;
    const Vector2 p = screenPosition / screen;
    return p.x >= areaMin.x && p.x <= areaMax.x && p.y >= areaMin.y && p.y <= areaMax.y;
}

void Joystick::HandleFingerDown(const Finger& finger) {
    // A finger pressed on a button or a modal screen is the UI's.
    if (_fingerIndex >= 0 || finger.onUi || !InArea(finger.screenPosition)) return;
    _fingerIndex = finger.index;
    _origin = finger.screenPosition;
}

void Joystick::HandleFingerUp(const Finger& finger) {
    if (finger.index == _fingerIndex) _fingerIndex = -1;
}

void Joystick::OnEnable() {
    _downToken = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    _upToken = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void Joystick::OnDisable() {
    Input::OnFingerDown().Remove(_downToken);
    Input::OnFingerUp().Remove(_upToken);
    _downToken = {};
    _upToken = {};
    // The lift won't be heard after unsubscribing; a kept index would leave the stick held. The
    // injected direction survives disabling.
    _fingerIndex = -1;
}

void Joystick::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("mode", mode);
    visitor.Field("fixedCenter", fixedCenter);
    visitor.Field("radius", radius);
    visitor.Field("deadZone", deadZone);
    visitor.Field("areaMin", areaMin);
    visitor.Field("areaMax", areaMax);
}

}  // namespace Platform
