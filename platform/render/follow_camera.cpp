/*
 * Drives a `CameraRig` from scene data: the public fields are copied into the rig's settings, the
 * target's position moves its focus, and the result is written to the component's own transform.
 * `LateUpdate` repeats this on each call, so changed fields or a moved floor take effect without a
 * notice. It falls back to `Snap` until the first jump has happened and when the target differs
 * from the remembered one.
 */
#include "platform/render/follow_camera.hpp"

#include <algorithm>
#include <glm/common.hpp>
#include <optional>

#include "platform/core/time.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::FollowCamera, "FollowCamera")

namespace Platform {

namespace {

// The ground `floor`'s meshes cover: every built-in mesh fits the unit cube around its origin.
std::optional<GroundArea> GroundOf(const GameObject* floor, std::vector<MeshRenderer*>& meshes) {
    if (floor == nullptr) return std::nullopt;
    meshes.clear();
    floor->GetComponents<MeshRenderer>(meshes);
    std::optional<GroundArea> area;
    for (const MeshRenderer* mesh : meshes) {
        const glm::mat4 model = mesh->ModelMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 local((corner & 1) != 0 ? 0.5f : -0.5f, (corner & 2) != 0 ? 0.5f : -0.5f,
                                  (corner & 4) != 0 ? 0.5f : -0.5f, 1.0f);
            const glm::vec4 world = model * local;
            const Vector2 point(world.x, world.z);
            // The first corner seeds the rectangle, so no mesh means no area. A floor turned about
            // y yields the axis-aligned rectangle around its corners, which can be larger than the
            // floor itself.
            if (!area) area = GroundArea{point, point};
            area->min = glm::min(area->min, point);
            area->max = glm::max(area->max, point);
        }
    }
    return area;
}

}  // namespace

void FollowCamera::ApplySettings() {
    // Starts from the rig's current settings so that those without a field here, such as the near
    // and far planes, keep their values.
    CameraRigSettings settings = _rig.settings();
    settings.pitchDegrees = pitch;
    settings.yawDegrees = yaw;
    settings.distance = distance;
    settings.verticalFovDegrees = verticalFov;
    settings.minHorizontalFovDegrees = minHorizontalFov;
    settings.followSharpness = followSharpness;
    settings.ground = GroundOf(bounds.Get(), _floorMeshes);
    _rig.SetSettings(settings);
}

Camera FollowCamera::CameraFor(float aspect) const { return _rig.CameraFor(aspect); }

void FollowCamera::Snap() {
    ApplySettings();
    if (GameObject* followedObject = target.Get()) _rig.SnapTo(followedObject->transform().position());
    // Remembered even when null, so a lost target causes one `Snap` that leaves the focus where it
    // was, not one every frame.
    _followed = target.Get();
    _snapped = true;
    PlaceTransform();
}

void FollowCamera::Start() { Snap(); }

void FollowCamera::LateUpdate() {
    ApplySettings();
    GameObject* followedObject = target.Get();
    if (!_snapped || followedObject != _followed) {
        Snap();
        return;
    }
    if (followedObject != nullptr)
        _rig.Update(followedObject->transform().position(), Time::unscaledDeltaTime());
    PlaceTransform();
}

void FollowCamera::PlaceTransform() {
    const Camera camera = _rig.CameraFor(1.0f);
    transform().SetPositionAndRotation(camera.position, Math::LookRotation(camera.forward, camera.up));
}

void FollowCamera::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    // These names are the keys in the data files, so renaming one cuts existing scenes off from
    // the setting.
    visitor.Field("target", target);
    visitor.Field("bounds", bounds);
    visitor.Field("pitch", pitch);
    visitor.Field("yaw", yaw);
    visitor.Field("distance", distance);
    visitor.Field("verticalFov", verticalFov);
    visitor.Field("minHorizontalFov", minHorizontalFov);
    visitor.Field("followSharpness", followSharpness);
}

}  // namespace Platform
