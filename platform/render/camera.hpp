#pragma once
// A perspective camera in the engine's left-handed world (+x right, +y up, +z forward), and the
// matrices the renderer draws with. Pure math: no GL.
//
// Screen positions are in pixels with the origin at the bottom-left corner of the viewport,
// like `Finger::screenPosition`.

#include <glm/mat4x4.hpp>
#include <optional>

#include "platform/core/math.hpp"

namespace Platform {

struct Ray {
    Vector3 origin{};
    Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct Camera {
    Vector3 position{0.0f, 10.0f, -10.0f};
    // Unit view direction and an up vector not parallel to it.
    Vector3 forward{0.0f, -0.7071068f, 0.7071068f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    float verticalFovDegrees = 40.0f;
    float aspect = 540.0f / 960.0f;  // width / height
    float nearPlane = 0.3f;
    float farPlane = 200.0f;

    // World to view space (left-handed: the camera looks along +z in view space).
    glm::mat4 View() const;
    // View to clip space, depth mapped to [-1, 1] as GL expects.
    glm::mat4 Projection() const;
    glm::mat4 ViewProjection() const { return Projection() * View(); }
    // Unit right and up vectors of the image plane in world space.
    Vector3 Right() const;
    Vector3 Up() const;
    // Where `world` lands in a viewport of `viewportSize` pixels, or nullopt when it is behind
    // the camera.
    std::optional<Vector2> WorldToScreen(const Vector3& world, const Vector2& viewportSize) const;
    // The ray from the camera through a screen point.
    Ray ScreenPointToRay(const Vector2& screen, const Vector2& viewportSize) const;
    // Where that ray meets the ground plane y = `height`, or nullopt when it does not.
    std::optional<Vector3> ScreenPointToGround(const Vector2& screen, const Vector2& viewportSize,
                                               float height = 0.0f) const;
};

}  // namespace Platform
