#pragma once
// The scene's camera: an angled top-down rig that follows `target` (the player's camera target)
// smoothly. See camera_rig.hpp for the angle, distance, smoothing and narrow-screen rules.
//
// Data files:  {"type": "FollowCamera", "target": "CamTarget", "pitch": 55, "distance": 20,
//               "bounds": "Ground"}
//
// `bounds` names the level's floor: the view never looks past the edges of its meshes (their
// extent in x and z; see the rig's bounds), so the look-ahead near a level's edge shows floor,
// not the void beyond it. Without it, or when that object has no mesh, the view is unbounded.
//
// Every late update it eases toward the target over the frame's unscaled time (so slow motion
// does not drag the view) and places its own object at the camera's position and facing, so game
// code can read the camera's placement from the transform, windowed or headless. Without a
// target it holds still. The renderer draws through the first active FollowCamera; the first
// update after the component starts, or after `target` changes, jumps to the target.

#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/camera_rig.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {

class GameObject;
class MeshRenderer;

class FollowCamera : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Ref<GameObject> target;
    Ref<GameObject> bounds;
    float pitch = 55.0f;
    float yaw = 0.0f;
    float distance = 20.0f;
    float verticalFov = 38.0f;
    float minHorizontalFov = 30.0f;
    float followSharpness = 6.0f;

    // The camera for a viewport of `aspect` = width / height.
    Camera CameraFor(float aspect) const;
    const CameraRig& rig() const { return _rig; }
    // Jumps to the target now (after a teleport).
    void Snap();

    void Start() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void ApplySettings();
    void PlaceTransform();

    CameraRig _rig;
    GameObject* _followed = nullptr;          // identity only, to notice a changed target
    std::vector<MeshRenderer*> _floorMeshes;  // scratch, reused every frame
    bool _snapped = false;
};

}  // namespace Platform
