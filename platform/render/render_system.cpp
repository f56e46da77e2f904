/*
 * Each frame takes the camera from the current world, steps the particles, then collects scene and
 * hook submissions between the renderer's BeginFrame and EndFrame.
 */
#include "platform/render/render_system.hpp"

#include <algorithm>

#include "platform/core/time.hpp"

namespace Platform {

RenderSystem::RenderSystem(const RenderSettings& settings) { Start(settings); }

void RenderSystem::Start(const RenderSettings& settings) {
    // The old renderer goes first; if creating the new one throws, the pointer stays null and
    // Render does nothing.
    _renderer.reset();
    _renderer = std::make_unique<Renderer>(settings);
}

void RenderSystem::Shutdown() { _renderer.reset(); }

void RenderSystem::SetViewport(int width, int height) {
    // A 0x0 size becomes 1x1, so the aspect in Render never divides by zero.
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

void RenderSystem::Render() {
    if (!_renderer) return;
    World& world = Engine::Current().world();
    const float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    const float dt = Time::deltaTime();
    _camera = SceneDrawer::CameraFor(world, aspect);
    _renderer->UpdateParticles(dt);
    _renderer->BeginFrame(_camera, _width, _height);
    _drawer.Draw(world, *_renderer, dt);
    _onDraw.Invoke(*_renderer);
    _renderer->EndFrame();
}

void RenderSystem::OnSceneLoaded(const Scene& loaded) {
    (void)loaded;
    _drawer.Reset();
    // Particles outlive frames, so the old scene's would otherwise carry on into the new one.
    if (_renderer) _renderer->particles().Clear();
}

}  // namespace Platform
