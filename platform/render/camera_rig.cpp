#include "platform/render/camera_rig.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Platform {

CameraRig::CameraRig(const CameraRigSettings& settings) { SetSettings(settings); }

void CameraRig::SetSettings(const CameraRigSettings& settings) {
    settings_ = settings;
    settings_.pitchDegrees = std::clamp(settings.pitchDegrees, 1.0f, 90.0f);
    settings_.distance = std::max(settings.distance, 0.1f);
    settings_.verticalFovDegrees = std::clamp(settings.verticalFovDegrees, 1.0f, 170.0f);
    settings_.maxVerticalFovDegrees =
        std::clamp(settings.maxVerticalFovDegrees, settings_.verticalFovDegrees, 170.0f);
    settings_.minHorizontalFovDegrees = std::clamp(settings.minHorizontalFovDegrees, 0.0f, 170.0f);
    settings_.nearPlane = std::max(settings.nearPlane, 0.01f);
    settings_.farPlane = std::max(settings.farPlane, settings_.nearPlane + 1.0f);
    if (settings_.ground) {
        // Corners given in any order describe the same rectangle.
        const GroundArea given = *settings_.ground;
        settings_.ground = GroundArea{glm::min(given.min, given.max), glm::max(given.min, given.max)};
    }
}

void CameraRig::SnapTo(const Vector3& target) { focus_ = target; }

void CameraRig::Update(const Vector3& target, float dt) {
    if (settings_.followSharpness <= 0.0f) {
        focus_ = target;
        return;
    }
    const float t = 1.0f - std::exp(-settings_.followSharpness * std::max(dt, 0.0f));
    focus_ += (target - focus_) * t;
}

Vector3 CameraRig::Forward() const {
    const float pitch = settings_.pitchDegrees * Math::Deg2Rad;
    const float yaw = settings_.yawDegrees * Math::Deg2Rad;
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

float CameraRig::VerticalFovFor(float aspect) const {
    const float safeAspect = aspect > 0.0f ? aspect : 1.0f;
    const float base = settings_.verticalFovDegrees;
    const float horizontal =
        2.0f * std::atan(std::tan(base * 0.5f * Math::Deg2Rad) * safeAspect) * Math::Rad2Deg;
    if (horizontal >= settings_.minHorizontalFovDegrees) return base;
    const float needed =
        2.0f * std::atan(std::tan(settings_.minHorizontalFovDegrees * 0.5f * Math::Deg2Rad) / safeAspect) *
        Math::Rad2Deg;
    return std::min(needed, settings_.maxVerticalFovDegrees);
}

Vector3 CameraRig::ViewFocusFor(float aspect) const {
    if (!settings_.ground) return focus_;
    // The ground seen, as offsets from the focus: they do not depend on where the focus is.
    const Camera camera = CameraAt(focus_, aspect);
    const Vector2 viewport(camera.aspect * 1000.0f, 1000.0f);
    Vector2 lo(std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest());
    for (const Vector2 corner :
         {Vector2(0.0f), Vector2(viewport.x, 0.0f), Vector2(0.0f, viewport.y), viewport}) {
        const std::optional<Vector3> seen = camera.ScreenPointToGround(corner, viewport, focus_.y);
        if (!seen) return focus_;
        const Vector2 offset(seen->x - focus_.x, seen->z - focus_.z);
        lo = glm::min(lo, offset);
        hi = glm::max(hi, offset);
    }
    const GroundArea& area = *settings_.ground;
    auto hold = [](float at, float areaMin, float areaMax, float seenMin, float seenMax) {
        const float least = areaMin - seenMin;
        const float most = areaMax - seenMax;
        if (least > most) return (least + most) * 0.5f;
        return std::clamp(at, least, most);
    };
    return {hold(focus_.x, area.min.x, area.max.x, lo.x, hi.x), focus_.y,
            hold(focus_.z, area.min.y, area.max.y, lo.y, hi.y)};
}

Camera CameraRig::CameraFor(float aspect) const { return CameraAt(ViewFocusFor(aspect), aspect); }

Camera CameraRig::CameraAt(const Vector3& focus, float aspect) const {
    Camera camera;
    camera.forward = Forward();
    camera.position = focus - camera.forward * settings_.distance;
    // Looking straight down, world up is parallel to the view: take the yaw direction as up.
    const float yaw = settings_.yawDegrees * Math::Deg2Rad;
    camera.up = settings_.pitchDegrees > 89.9f ? Vector3(std::sin(yaw), 0.0f, std::cos(yaw)) : Math::Up;
    camera.aspect = aspect > 0.0f ? aspect : 1.0f;
    camera.verticalFovDegrees = VerticalFovFor(camera.aspect);
    camera.nearPlane = settings_.nearPlane;
    camera.farPlane = settings_.farPlane;
    return camera;
}

}  // namespace Platform
