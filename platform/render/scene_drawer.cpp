#include "platform/render/scene_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/line_renderer.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/render/camera_rig.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

namespace {

// How a particle effect looks: a burst when it starts, and a stream while a looping one plays.
ParticleBurst BurstFor(const ParticleEffect& effect, int count) {
    const float scale = std::clamp(effect.size, 0.2f, 5.0f);
    ParticleBurst burst;
    burst.origin = effect.transform().position();
    burst.color = effect.color;
    burst.count = count;
    burst.speed = 3.5f * scale;
    burst.size = 0.16f * std::sqrt(scale);
    burst.lifetime = 0.55f;
    burst.upward = 0.55f;
    return burst;
}

int BurstCount(const ParticleEffect& effect) {
    return static_cast<int>(std::lround(14.0f * std::clamp(effect.size, 0.3f, 4.0f)));
}

constexpr float kStreamPerSecond = 30.0f;
constexpr std::int64_t kPruneEvery = 300;

} // namespace

FollowCamera* SceneDrawer::FindCamera(const World& world) {
    const TypeInfo& cameraType = TypeRegistry::Of<FollowCamera>();
    for (Component* component : world.components()) {
        if (&component->type() != &cameraType && !component->type().IsA(cameraType)) continue;
        if (component->isActiveAndEnabled()) return static_cast<FollowCamera*>(component);
    }
    return nullptr;
}

Camera SceneDrawer::CameraFor(const World& world, float aspect) {
    if (const FollowCamera* camera = FindCamera(world)) return camera->CameraFor(aspect);
    return CameraRig().CameraFor(aspect);
}

void SceneDrawer::Draw(const World& world, RenderQueue& queue, float dt) {
    ++frame_;
    // Exact type records first: a pointer compare per component keeps the pass cheap.
    const TypeInfo* meshType = &TypeRegistry::Of<MeshRenderer>();
    const TypeInfo* barType = &TypeRegistry::Of<HealthBar>();
    const TypeInfo* lineType = &TypeRegistry::Of<LineRenderer>();
    const TypeInfo* effectType = &TypeRegistry::Of<ParticleEffect>();
    for (Component* component : world.components()) {
        const TypeInfo* type = &component->type();
        if (type != meshType && type != barType && type != lineType && type != effectType) continue;
        if (!component->isActiveAndEnabled()) continue;
        if (type == meshType) {
            const auto& mesh = static_cast<const MeshRenderer&>(*component);
            queue.Submit(mesh.mesh, mesh.ModelMatrix(), mesh.color, mesh.castShadows);
        } else if (type == barType) {
            const auto& bar = static_cast<const HealthBar&>(*component);
            if (!bar.IsShown()) continue;
            BillboardBar drawn;
            drawn.position = bar.transform().position() + bar.offset;
            drawn.fill = bar.Fraction();
            drawn.width = bar.size.x;
            drawn.height = bar.size.y;
            drawn.fillColor = bar.fillColor;
            drawn.backColor = bar.backgroundColor;
            queue.SubmitBillboardBar(drawn);
        } else if (type == lineType) {
            const auto& line = static_cast<const LineRenderer&>(*component);
            const std::size_t n = line.positionCount();
            for (std::size_t i = 0; i + 1 < n; ++i) {
                Vector3 a = line.GetPosition(i);
                Vector3 b = line.GetPosition(i + 1);
                if (!line.useWorldSpace) {
                    a = line.transform().TransformPoint(a);
                    b = line.transform().TransformPoint(b);
                }
                queue.SubmitLine(a, b, line.color, line.width);
            }
        } else {
            const auto& effect = static_cast<const ParticleEffect&>(*component);
            EffectState& state = effects_[effect.GetInstanceID()];
            state.lastFrame = frame_;
            if (effect.PlayCount() != state.playCount) {
                state.playCount = effect.PlayCount();
                state.pending = 0.0f;
                // Played since the last frame drawn, even if it already ended again.
                queue.EmitParticles(BurstFor(effect, BurstCount(effect)));
            } else if (effect.IsPlaying() && effect.loop) {
                state.pending += kStreamPerSecond * std::clamp(effect.size, 0.3f, 4.0f) * std::max(dt, 0.0f);
                const int whole = static_cast<int>(state.pending);
                if (whole > 0) {
                    state.pending -= static_cast<float>(whole);
                    queue.EmitParticles(BurstFor(effect, whole));
                }
            }
        }
    }
    if (frame_ % kPruneEvery == 0) {
        std::erase_if(effects_, [&](const auto& entry) { return entry.second.lastFrame != frame_; });
    }
}

} // namespace Platform
