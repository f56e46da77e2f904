#pragma once
// The engine's render step (frame step 8, windowed runs only): the camera, the scene's
// components, extra drawing hooks and the particles, drawn by the GL renderer.
//
// Added by the windowed front end once its GL context is current (see platform/window); a
// headless run has none, and nothing in game code depends on it. The GL resources must go before
// their context does: the front end calls `Shutdown` first (a shut-down system draws nothing
// until `Start` gives it a renderer again).

#include <memory>

#include "platform/core/event.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/scene_drawer.hpp"
#include "platform/scene/engine.hpp"

namespace Platform {

class RenderSystem final : public EngineSystem {
public:
    // Creates the renderer under the current GL context. Throws RenderError.
    explicit RenderSystem(const RenderSettings& settings = {});

    // (Re)creates the renderer under the current GL context. Throws RenderError.
    void Start(const RenderSettings& settings);
    // Releases every GL resource; call while the context is still current.
    void Shutdown();
    // The renderer, or nullptr after Shutdown.
    Renderer* renderer() { return _renderer.get(); }
    // Size of the default framebuffer in pixels (the window keeps it current).
    void SetViewport(int width, int height);
    int viewportWidth() const { return _width; }
    int viewportHeight() const { return _height; }
    // The camera the last frame was drawn with.
    const Camera& camera() const { return _camera; }
    // Raised every rendered frame after the scene's components were submitted and before the
    // frame is drawn: extra looks (debug shapes, effects) submit here.
    Event<RenderQueue&>& OnDraw() { return _onDraw; }

    void Render() override;
    void OnSceneLoaded(const Scene& loaded) override;

private:
    std::unique_ptr<Renderer> _renderer;
    Camera _camera;
    SceneDrawer _drawer;
    Event<RenderQueue&> _onDraw;
    int _width = 540;
    int _height = 960;
};

}  // namespace Platform
