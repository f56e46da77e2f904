#pragma once
// Turns the running world into draw submissions: every active, enabled MeshRenderer, the
// presentation stand-ins (health bars that are shown, line renderers, particle effects, outlines,
// paint splats, feedback flashes), procedural motion, and the camera of the first active
// FollowCamera.
//
// Looks drawn from the components' own state, so templates need nothing but their meshes:
// - Motion: a mesh under an animation controller moves with it (procedural_motion.hpp): gait from
//   "Moving" (and only while the controller's object really moves over the ground, so an actor
//   pushing against a wall stands), a lunge on attack triggers, a hop on "Special", a fall on
//   death triggers (and the corpse stays down, darkened).
// - Flash: while a feedback set's flash runs, the meshes at and below its target glow with the
//   flash colour (seen one frame late: feedback sets follow the meshes they flash in a scene).
// - Outline: meshes under an enabled Outline get its rim.
// - Silhouette: meshes under an enabled Silhouette show through what hides them, until their
//   figure falls dead (a corpse is not someone to keep in sight).
// - Paint: every splat a PaintSurface keeps lies on the ground as a decal.
// - Health bars on an object that also carries a screen widget are the HUD's: the window draws
//   them on screen, so they are not drawn in the world.
//
// One pass over the world's components per frame, in creation order; no allocation once the
// book-keeping has seen every mesh, controller and effect. Objects awaiting removal at the end of
// the frame are still drawn in it.

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_queue.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {

class Animator;
class FollowCamera;
class GameObject;
class Outline;
class Silhouette;
class Transform;
class World;

// Which animation triggers count as what, for procedural motion.
struct MotionTriggers {
    static constexpr std::array<std::string_view, 8> ATTACK{"Attack", "Attack1", "Attack2", "Bite1",
                                                            "Bite2",  "Maul",    "Punch",   "Fire Weapon"};
    static constexpr std::array<std::string_view, 1> SPECIAL{"Special"};
    static constexpr std::array<std::string_view, 4> DEATH{"Die", "Die1", "Die2", "Death"};
};

class SceneDrawer {
public:
    // Submits everything drawable. `dt` is the frame's game time (streams of looping effects,
    // motion).
    void Draw(const World& world, RenderQueue& queue, float dt);
    // The first active and enabled FollowCamera, or nullptr.
    static FollowCamera* FindCamera(const World& world);
    // The view of that camera for `aspect`, or a default view of the origin when there is none.
    static Camera CameraFor(const World& world, float aspect);
    // Forgets the effects, meshes and controllers seen so far (scene change).
    void Reset();

private:
    struct EffectState {
        int playCount = 0;
        float pending = 0.0f;  // fractional particles owed by a stream
        std::int64_t lastFrame = 0;
    };
    struct MeshLook {
        Ref<Animator> animator;
        Ref<Outline> outline;
        Ref<Silhouette> silhouette;
        const Transform* root = nullptr;  // identity only: a new root means a new hierarchy
        bool resolved = false;
        std::int64_t lastFrame = 0;
    };
    struct MotionState {
        int attacks = 0;
        int specials = 0;
        int deaths = 0;
        float attackTime = -1e9f;
        float specialTime = -1e9f;
        float deathTime = -1e9f;
        float phase = 0.0f;
        bool seen = false;
        std::int64_t frame = 0;
        float darken = 1.0f;
        Vector3 lastPosition{};
        float speed = 0.0f;  // measured ground speed, smoothed
        float lastClock = 0.0f;
        std::int64_t lastFrameSeen = 0;
        glm::mat4 world{1.0f};  // the pose in world space: root x pose x root^-1
        bool rest = true;
        bool down = false;  // fallen dead
    };
    struct Flash {
        const GameObject* target;
        Color color;
    };

    MotionState& Motion(const Animator& animator);

    std::unordered_map<std::uint64_t, EffectState> _effects;
    std::unordered_map<std::uint64_t, MeshLook> _looks;
    std::unordered_map<std::uint64_t, MotionState> _motions;
    std::vector<Flash> _flashes;      // applied this frame (gathered last frame)
    std::vector<Flash> _nextFlashes;  // gathered this frame
    std::int64_t _frame = 0;
    float _clock = 0.0f;
};

}  // namespace Platform
