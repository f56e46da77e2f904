#include "platform/render/follow_camera.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::FollowCamera, "FollowCamera")

namespace Platform {

void FollowCamera::ApplySettings() {
    CameraRigSettings settings = rig_.settings();
    settings.pitchDegrees = pitch;
    settings.yawDegrees = yaw;
    settings.distance = distance;
    settings.verticalFovDegrees = verticalFov;
    settings.minHorizontalFovDegrees = minHorizontalFov;
    settings.followSharpness = followSharpness;
    rig_.SetSettings(settings);
}

Camera FollowCamera::CameraFor(float aspect) const {
    return rig_.CameraFor(aspect);
}

void FollowCamera::Snap() {
    ApplySettings();
    if (GameObject* followedObject = target.Get()) rig_.SnapTo(followedObject->transform().position());
    followed_ = target.Get();
    snapped_ = true;
    PlaceTransform();
}

void FollowCamera::Start() { Snap(); }

void FollowCamera::LateUpdate() {
    ApplySettings();
    GameObject* followedObject = target.Get();
    if (!snapped_ || followedObject != followed_) {
        Snap();
        return;
    }
    if (followedObject != nullptr) rig_.Update(followedObject->transform().position(), Time::unscaledDeltaTime());
    PlaceTransform();
}

void FollowCamera::PlaceTransform() {
    const Camera camera = rig_.CameraFor(1.0f);
    transform().SetPositionAndRotation(camera.position, Math::LookRotation(camera.forward, camera.up));
}

void FollowCamera::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("target", target);
    visitor.Field("pitch", pitch);
    visitor.Field("yaw", yaw);
    visitor.Field("distance", distance);
    visitor.Field("verticalFov", verticalFov);
    visitor.Field("minHorizontalFov", minHorizontalFov);
    visitor.Field("followSharpness", followSharpness);
}

} // namespace Platform
