#pragma once
// Turns the running world into draw submissions: every active, enabled MeshRenderer, the
// presentation stand-ins (health bars that are shown, line renderers, particle effects), and the
// camera of the first active FollowCamera.
//
// One pass over the world's components per frame, in creation order; no allocation once the
// particle-effect book-keeping has seen every effect. Objects awaiting removal at the end of the
// frame are still drawn in it.

#include <cstdint>
#include <unordered_map>

#include "platform/render/camera.hpp"
#include "platform/render/render_queue.hpp"

namespace Platform {

class FollowCamera;
class World;

class SceneDrawer {
public:
    // Submits everything drawable. `dt` is the frame's game time (streams of looping effects).
    void Draw(const World& world, RenderQueue& queue, float dt);
    // The first active and enabled FollowCamera, or nullptr.
    static FollowCamera* FindCamera(const World& world);
    // The view of that camera for `aspect`, or a default view of the origin when there is none.
    static Camera CameraFor(const World& world, float aspect);
    // Forgets the effects seen so far (scene change).
    void Reset() { effects_.clear(); }

private:
    struct EffectState {
        int playCount = 0;
        float pending = 0.0f;  // fractional particles owed by a stream
        std::int64_t lastFrame = 0;
    };

    std::unordered_map<std::uint64_t, EffectState> effects_;
    std::int64_t frame_ = 0;
};

} // namespace Platform
