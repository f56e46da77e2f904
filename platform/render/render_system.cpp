#include "platform/render/render_system.hpp"

#include <algorithm>

#include "platform/core/time.hpp"

namespace Platform {

RenderSystem::RenderSystem(const RenderSettings& settings) { Start(settings); }

void RenderSystem::Start(const RenderSettings& settings) {
    renderer_.reset();
    renderer_ = std::make_unique<Renderer>(settings);
}

void RenderSystem::Shutdown() { renderer_.reset(); }

void RenderSystem::SetViewport(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void RenderSystem::Render() {
    if (!renderer_) return;
    World& world = Engine::Current().world();
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    const float dt = Time::deltaTime();
    camera_ = SceneDrawer::CameraFor(world, aspect);
    renderer_->UpdateParticles(dt);
    renderer_->BeginFrame(camera_, width_, height_);
    drawer_.Draw(world, *renderer_, dt);
    onDraw_.Invoke(*renderer_);
    renderer_->EndFrame();
}

void RenderSystem::OnSceneLoaded(const Scene& loaded) {
    (void)loaded;
    drawer_.Reset();
    if (renderer_) renderer_->particles().Clear();
}

}  // namespace Platform
