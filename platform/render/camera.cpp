/*
 * Builds the view and projection matrices of a left-handed camera and converts between world
 * points and pixels in both directions. `WorldToScreen` goes through the matrices;
 * `ScreenPointToRay` rebuilds the same frustum from the field of view and the aspect, and
 * `ScreenPointToGround` cuts that ray with a horizontal plane. Both directions must keep the same
 * conventions, or a point would not map back to its own pixel.
 */
#include "platform/render/camera.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Platform {

glm::mat4 Camera::View() const { return glm::lookAtLH(position, position + forward, up); }

glm::mat4 Camera::Projection() const {
    const float safeAspect = aspect > 0.0f ? aspect : 1.0f;
    return glm::perspectiveLH_NO(verticalFovDegrees * Math::DEG_TO_RAD, safeAspect, nearPlane, farPlane);
}

Vector3 Camera::Right() const { return glm::normalize(glm::cross(up, forward)); }

Vector3 Camera::Up() const { return glm::cross(forward, Right()); }

std::optional<Vector2> Camera::WorldToScreen(const Vector3& world, const Vector2& viewportSize) const {
    const glm::vec4 clip = ViewProjection() * glm::vec4(world, 1.0f);
    // w is the depth along the view direction; dividing by a negative one would mirror points
    // behind the camera onto the screen.
    if (clip.w <= Math::EPSILON) return std::nullopt;
    const Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
    return Vector2((ndc.x * 0.5f + 0.5f) * viewportSize.x, (ndc.y * 0.5f + 0.5f) * viewportSize.y);
}

Ray Camera::ScreenPointToRay(const Vector2& screen, const Vector2& viewportSize) const {
    const float width = viewportSize.x > 0.0f ? viewportSize.x : 1.0f;
    const float height = viewportSize.y > 0.0f ? viewportSize.y : 1.0f;
    const float ndcX = screen.x / width * 2.0f - 1.0f;
    const float ndcY = screen.y / height * 2.0f - 1.0f;
    const float tanHalf = std::tan(verticalFovDegrees * Math::DEG_TO_RAD * 0.5f);
    const float safeAspect = aspect > 0.0f ? aspect : 1.0f;
    const Vector3 direction = forward + Right() * (ndcX * tanHalf * safeAspect) + Up() * (ndcY * tanHalf);
    return {position, glm::normalize(direction)};
}

std::optional<Vector3> Camera::ScreenPointToGround(const Vector2& screen, const Vector2& viewportSize,
                                                   float height) const {
    const Ray ray = ScreenPointToRay(screen, viewportSize);
    if (std::abs(ray.direction.y) < Math::EPSILON) return std::nullopt;
    // With the default camera the centre ray falls 0.7071 per unit from y = 10, so t is about
    // 14.14 and it meets the ground at the origin.
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t < 0.0f) return std::nullopt;
    return ray.origin + ray.direction * t;
}

}  // namespace Platform
