/*
 * Turns the object to match the follow camera's orientation, using the camera found in Awake.
 */
#include "game/props/camera_facing_billboard.hpp"

#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::CameraFacingBillboard, "CameraFacingBillboard")

namespace Game {

using namespace Platform;

void CameraFacingBillboard::Awake() { _cam = Ref<FollowCamera>(FindObjectOfType<FollowCamera>()); }

void CameraFacingBillboard::LateUpdate() {
    const FollowCamera* camera = _cam.Get();
    if (camera == nullptr) return;
    const Transform& view = camera->transform();
    Transform& placement = transform();
    // Aiming one step along the view direction, not at the camera, keeps billboards parallel: from
    // (2, 1, 5) with forward (0, 0, 1) the target is (2, 1, 6).
    placement.LookAt(placement.position() + view.forward(), view.up());
}

}  // namespace Game
