#pragma once
// The angled top-down camera that follows a point on the ground: it looks down at `pitch`
// degrees from `yaw`, from `distance` away, and eases its focus toward the followed point.
// Pure math: no GL, no scene.
//
// Smoothing is exponential and frame-rate independent: each update closes the fraction
// 1 - e^(-followSharpness * dt) of the gap, so two updates of dt/2 land where one of dt does.
// A sharpness of 0 or less follows rigidly.
//
// Narrow (portrait) screens: the vertical field of view is widened so that the horizontal field
// of view never falls below `minHorizontalFovDegrees`, capped at `maxVerticalFovDegrees`; wide
// screens keep `verticalFovDegrees`.
//
// Bounds: with a `ground` area set, the view never looks past its edges. The camera keeps its
// angle and distance and slides its focus just far enough that the ground it sees (the screen's
// corners cast onto the plane at the focus's height) stays inside the area; along an axis where
// the area is narrower than that ground, the view is centred on the area. The followed point is
// kept as it is: only the view is held back. A view whose corners do not all meet the ground
// (a shallow pitch that shows the horizon) is not held back.

#include <optional>

#include "platform/core/math.hpp"
#include "platform/render/camera.hpp"

namespace Platform {

// A rectangle of ground: x from `min.x` to `max.x`, z from `min.y` to `max.y`.
struct GroundArea {
    Vector2 min{};
    Vector2 max{};
};

struct CameraRigSettings {
    float pitchDegrees = 55.0f;  // 90 looks straight down
    float yawDegrees = 0.0f;     // 0 looks along +z
    float distance = 20.0f;
    float verticalFovDegrees = 38.0f;
    float minHorizontalFovDegrees = 30.0f;
    float maxVerticalFovDegrees = 75.0f;
    float followSharpness = 6.0f;  // per second
    float nearPlane = 0.5f;
    float farPlane = 150.0f;
    std::optional<GroundArea> ground;  // the view's bounds; none: unbounded
};

class CameraRig {
public:
    explicit CameraRig(const CameraRigSettings& settings = {});

    const CameraRigSettings& settings() const { return _settings; }
    // Out-of-range values are clamped: pitch to [1, 90], distance, fields of view and planes to
    // small positive minimums, far beyond near.
    void SetSettings(const CameraRigSettings& settings);

    // Jumps to `target` at once (first frame, teleports).
    void SnapTo(const Vector3& target);
    // Eases toward `target` over `dt` seconds (negative dt counts as 0).
    void Update(const Vector3& target, float dt);

    const Vector3& focus() const { return _focus; }
    // The point the view at `aspect` really centres on: the focus, held inside the bounds.
    Vector3 ViewFocusFor(float aspect) const;
    // Unit direction the camera looks along.
    Vector3 Forward() const;
    // The camera for a viewport of `aspect` = width / height.
    Camera CameraFor(float aspect) const;
    // The vertical field of view used at `aspect` (see the header comment).
    float VerticalFovFor(float aspect) const;

private:
    Camera CameraAt(const Vector3& focus, float aspect) const;

    CameraRigSettings _settings;
    Vector3 _focus{};
};

}  // namespace Platform
