#pragma once
// Keeps its object parallel to the screen: after all frame updates it looks along the main
// camera's forward vector with the camera's up vector as up. The main camera is the scene's
// first active follow camera, taken when the billboard is created; without one it does nothing.

#include "platform/render/follow_camera.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class CameraFacingBillboard : public Platform::Component {
public:
    Platform::FollowCamera* Camera() const { return _cam.Get(); }

    void Awake() override;
    void LateUpdate() override;

private:
    Platform::Ref<Platform::FollowCamera> _cam;
};

}  // namespace Game
