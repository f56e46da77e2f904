/*
 * Turns a smoothed focus point and clamped settings into a camera. `Update` or `SnapTo` moves the
 * focus; the const methods then derive the camera for an aspect on demand, so one rig can serve
 * viewports of different shapes. `CameraFor` first asks `ViewFocusFor` for the bounded focus,
 * which itself builds a trial camera with `CameraAt`, and then places the final camera there.
 */
#include "platform/render/camera_rig.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Platform {

CameraRig::CameraRig(const CameraRigSettings& settings) { SetSettings(settings); }

void CameraRig::SetSettings(const CameraRigSettings& settings) {
    _settings = settings;
    _settings.pitchDegrees = std::clamp(settings.pitchDegrees, 1.0f, 90.0f);
    _settings.distance = std::max(settings.distance, 0.1f);
    _settings.verticalFovDegrees = std::clamp(settings.verticalFovDegrees, 1.0f, 170.0f);
    // The order matters: the lower limit here is the field of view clamped just above, which keeps
    // it at or below 170 as `std::clamp` requires. The far plane likewise builds on the clamped
    // near plane.
    _settings.maxVerticalFovDegrees =
        std::clamp(settings.maxVerticalFovDegrees, _settings.verticalFovDegrees, 170.0f);
    _settings.minHorizontalFovDegrees = std::clamp(settings.minHorizontalFovDegrees, 0.0f, 170.0f);
    _settings.nearPlane = std::max(settings.nearPlane, 0.01f);
    _settings.farPlane = std::max(settings.farPlane, _settings.nearPlane + 1.0f);
    if (_settings.ground) {
        // Corners given in any order describe the same rectangle.
        const GroundArea given = *_settings.ground;
        _settings.ground = GroundArea{glm::min(given.min, given.max), glm::max(given.min, given.max)};
    }
}

void CameraRig::SnapTo(const Vector3& target) { _focus = target; }

void CameraRig::Update(const Vector3& target, float dt) {
    if (_settings.followSharpness <= 0.0f) {
        _focus = target;
        return;
    }
    // At a sharpness of 6 and a dt of 1/60 s, t = 1 - e^-0.1, about 0.095.
    const float t = 1.0f - std::exp(-_settings.followSharpness * std::max(dt, 0.0f));
    _focus += (target - _focus) * t;
}

Vector3 CameraRig::Forward() const {
    const float pitch = _settings.pitchDegrees * Math::DEG_TO_RAD;
    const float yaw = _settings.yawDegrees * Math::DEG_TO_RAD;
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

float CameraRig::VerticalFovFor(float aspect) const {
    const float safeAspect = aspect > 0.0f ? aspect : 1.0f;
    const float base = _settings.verticalFovDegrees;
    const float horizontal =
        2.0f * std::atan(std::tan(base * 0.5f * Math::DEG_TO_RAD) * safeAspect) * Math::RAD_TO_DEG;
    if (horizontal >= _settings.minHorizontalFovDegrees) return base;
    // Solves the formula above for the vertical angle. With 38 degrees at an aspect of 0.5625 the
    // horizontal field is about 21.9 degrees; reaching 30 takes about 50.9 vertical degrees.
    const float needed =
        2.0f * std::atan(std::tan(_settings.minHorizontalFovDegrees * 0.5f * Math::DEG_TO_RAD) / safeAspect) *
        Math::RAD_TO_DEG;
    return std::min(needed, _settings.maxVerticalFovDegrees);
}

Vector3 CameraRig::ViewFocusFor(float aspect) const {
    if (!_settings.ground) return _focus;
    // The ground seen, as offsets from the focus: they do not depend on where the focus is.
    const Camera camera = CameraAt(_focus, aspect);
    // Only the ratio of the sides counts here, since the corners are divided by the viewport size
    // again.
    const Vector2 viewport(camera.aspect * 1000.0f, 1000.0f);
    Vector2 lo(std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest());
    for (const Vector2 corner :
         {Vector2(0.0f), Vector2(viewport.x, 0.0f), Vector2(0.0f, viewport.y), viewport}) {
        const std::optional<Vector3> seen = camera.ScreenPointToGround(corner, viewport, _focus.y);
        if (!seen) return _focus;
        const Vector2 offset(seen->x - _focus.x, seen->z - _focus.z);
        lo = glm::min(lo, offset);
        hi = glm::max(hi, offset);
    }
    const GroundArea& area = *_settings.ground;
    auto hold = [](float at, float areaMin, float areaMax, float seenMin, float seenMax) {
        const float least = areaMin - seenMin;
        const float most = areaMax - seenMax;
        // An area from -3 to 3 under a view reaching from -4 to 4 gives least = 1 and most = -1,
        // so the focus goes to 0. An area from -10 to 10 would limit it to [-6, 6].
        if (least > most) return (least + most) * 0.5f;
        return std::clamp(at, least, most);
    };
    return {hold(_focus.x, area.min.x, area.max.x, lo.x, hi.x), _focus.y,
            hold(_focus.z, area.min.y, area.max.y, lo.y, hi.y)};
}

Camera CameraRig::CameraFor(float aspect) const { return CameraAt(ViewFocusFor(aspect), aspect); }

Camera CameraRig::CameraAt(const Vector3& focus, float aspect) const {
    Camera camera;
    camera.forward = Forward();
    camera.position = focus - camera.forward * _settings.distance;
    // Looking straight down, world up is parallel to the view: take the yaw direction as up.
    const float yaw = _settings.yawDegrees * Math::DEG_TO_RAD;
    camera.up = _settings.pitchDegrees > 89.9f ? Vector3(std::sin(yaw), 0.0f, std::cos(yaw)) : Math::UP;
    camera.aspect = aspect > 0.0f ? aspect : 1.0f;
    camera.verticalFovDegrees = VerticalFovFor(camera.aspect);
    camera.nearPlane = _settings.nearPlane;
    camera.farPlane = _settings.farPlane;
    return camera;
}

}  // namespace Platform
