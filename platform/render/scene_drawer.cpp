/*
 * Walks the world's components once per Draw and turns those of six exact types into queue
 * submissions. State that must outlive a frame sits in maps keyed by instance ID: resolved parents
 * for meshes, play counts for effects, gait and trigger times for controllers. Every meeting with
 * a mesh or effect, and each pose computed for a controller, stamps its entry with the frame
 * number, and a periodic sweep drops entries without the current stamp. Flashes cross from one
 * Draw to the next through a pair of swapped lists. Motion is worked out on demand, when the first
 * mesh under a controller asks for it.
 */
#include "platform/render/scene_drawer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/line_renderer.hpp"
#include "platform/presentation/outline.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/presentation/silhouette.hpp"
#include "platform/render/camera_rig.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/procedural_motion.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

namespace {

// How a particle effect looks: a burst when it starts, and a stream while a looping one plays.
ParticleBurst BurstFor(const ParticleEffect& effect, int count) {
    // Launch speed grows linearly with the effect's size but particle size only with its square
    // root: size 4 gives speed 14 and particle size 0.32, against 3.5 and 0.16 at size 1. Sizes
    // beyond 5 look like 5.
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

// Size 1 gives 14 particles; the clamp keeps the count between 4 (14 x 0.3 = 4.2) and 56.
int BurstCount(const ParticleEffect& effect) {
    return static_cast<int>(std::lround(14.0f * std::clamp(effect.size, 0.3f, 4.0f)));
}

// Rate for an effect of size 1; Draw multiplies it by the clamped size.
constexpr float STREAM_PER_SECOND = 30.0f;
// Counted in Draw calls, not seconds.
constexpr std::int64_t PRUNE_EVERY = 300;

// Motion compares this sum with the one it stored before, so it learns that some trigger of the
// group was set, not which one.
template <std::size_t N>
int CountTriggers(const Animator& animator, const std::array<std::string_view, N>& names) {
    int total = 0;
    for (std::string_view name : names) total += animator.TriggerCount(name);
    return total;
}

// A fixed pseudo-random gait phase per controller, so a horde's steps are not in lockstep.
float PhaseOf(std::uint64_t id) {
    // The multiplication wraps modulo 2^64 and the shift folds high bits into the low ones, so
    // neighbouring ids land far apart. The remainder 0 to 6282 becomes 0 to 6.282, just short of a
    // full turn in radians.
    std::uint64_t x = id * 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    return static_cast<float>(x % 6283U) * 0.001f;
}

// True when `object` or one of its first few ancestors is `target`.
bool Under(const GameObject& object, const GameObject* target) {
    // Depth 0 is the object itself, so the walk covers it and at most three parents. The target is
    // only compared by address, never read, which matters because flashes hold raw pointers
    // gathered in the previous Draw.
    const Transform* t = &object.transform();
    for (int depth = 0; t != nullptr && depth < 4; ++depth, t = t->parent()) {
        if (&t->gameObject() == target) return true;
    }
    return false;
}

// Splat leaves the switch to reach the final return, which also catches any value outside the
// enum.
DecalStyle StyleOf(BrushShape shape) {
    switch (shape) {
        case BrushShape::Round:
            return DecalStyle::Round;
        case BrushShape::Drip:
            return DecalStyle::Drip;
        case BrushShape::Splat:
            break;
    }
    return DecalStyle::Splat;
}

// IsA accepts types derived from the widget type as well. With no widget type registered, no bar
// is held back.
bool HasWidget(const Component& component, const TypeInfo* widgetType) {
    if (widgetType == nullptr) return false;
    const GameObject& object = component.gameObject();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (object.GetComponentAt(i).type().IsA(*widgetType)) return true;
    }
    return false;
}

}  // namespace

// The flash lists go too, since they hold raw pointers to objects of the old scene. Frame counter
// and clock run on. An effect met again afterwards starts from a play count of 0, so one that has
// already played bursts once more.
void SceneDrawer::Reset() {
    _effects.clear();
    _looks.clear();
    _motions.clear();
    _flashes.clear();
    _nextFlashes.clear();
}

// Computed once per controller and frame; further meshes under the same controller get the stored
// result. Draw raises the frame number before calling this, so a new entry's frame 0 never passes
// for current. The returned reference survives later insertions into the map, but not the sweep at
// the end of Draw.
SceneDrawer::MotionState& SceneDrawer::Motion(const Animator& animator) {
    MotionState& state = _motions[animator.GetInstanceID()];
    if (state.frame == _frame) return state;
    state.frame = _frame;
    const int attacks = CountTriggers(animator, MotionTriggers::ATTACK);
    const int specials = CountTriggers(animator, MotionTriggers::SPECIAL);
    const int deaths = CountTriggers(animator, MotionTriggers::DEATH);
    if (!state.seen) {
        // Triggers set before the controller was first drawn are history, except a death: a
        // corpse met for the first time is already lying down.
        state.seen = true;
        // Storing the present totals makes the comparisons below find no change, so old triggers
        // start nothing.
        state.attacks = attacks;
        state.specials = specials;
        state.phase = PhaseOf(animator.GetInstanceID());
        // A fall 100 seconds ago is long past the 0.6 second fade, so the corpse appears at full
        // darkening at once.
        if (deaths > 0) state.deathTime = _clock - 100.0f;
        state.deaths = deaths;
    }
    // A repeated attack or special restarts its motion. A death counts only while the time still
    // holds its -1e9 "never" mark, so a second death trigger does not make a corpse fall again.
    if (attacks != state.attacks) state.attackTime = _clock;
    if (specials != state.specials) state.specialTime = _clock;
    if (deaths != state.deaths && state.deathTime < -1e8f) state.deathTime = _clock;
    state.attacks = attacks;
    state.specials = specials;
    state.deaths = deaths;

    // The ground speed the object really makes, smoothed over a few frames.
    const Vector3 position = animator.transform().position();
    // Only from one drawn frame to the next: a gap (or the first sight) measures nothing.
    const bool continuous = state.lastFrameSeen != 0 && _frame - state.lastFrameSeen == 1;
    // After a gap the step is zero, so an object moved elsewhere while undrawn does not show a
    // burst of running.
    const Vector3 step = continuous ? position - state.lastPosition : Vector3(0.0f);
    const float dt = _clock - state.lastClock;
    // Height is left out, so falling or rising is not walking. When the clock stood still there is
    // nothing to divide by, and the old speed is kept.
    const float measured = dt > 1e-5f ? std::sqrt(step.x * step.x + step.z * step.z) / dt : state.speed;
    // Closes 30% of the gap per drawn frame: from rest with a measured speed of 5 it reads 1.5,
    // then 2.55.
    state.speed += (measured - state.speed) * 0.3f;
    state.lastPosition = position;
    state.lastClock = _clock;
    state.lastFrameSeen = _frame;

    MotionInput input;
    // The product needs both the parameter and real movement. The gait is full from a speed of 2;
    // with "Moving" at 1 and a speed of 1 it is 0.5.
    input.moving =
        std::clamp(animator.GetFloat("Moving"), 0.0f, 1.0f) * std::clamp(state.speed / 2.0f, 0.0f, 1.0f);
    input.time = _clock;
    input.phase = state.phase;
    // Turns the "never" mark into -1, the value that stands for no such event in the input.
    auto since = [&](float at) { return at < -1e8f ? -1.0f : _clock - at; };
    input.sinceAttack = since(state.attackTime);
    input.sinceSpecial = since(state.specialTime);
    input.sinceDeath = since(state.deathTime);
    // Attack and special run out and return to -1. Death has no such limit, which is what keeps
    // the body down.
    if (input.sinceAttack > ProceduralMotion::ATTACK_SECONDS) input.sinceAttack = -1.0f;
    if (input.sinceSpecial > ProceduralMotion::SPECIAL_SECONDS) input.sinceSpecial = -1.0f;
    const MotionPose pose = ProceduralMotion::Evaluate(input);
    state.rest = pose.IsRest();
    state.down = input.sinceDeath >= 0.0f;
    // Falls linearly from 1 to 0.65 over 0.6 seconds; 0.3 seconds after death it is 0.825.
    state.darken =
        input.sinceDeath >= 0.0f ? 1.0f - 0.35f * std::clamp(input.sinceDeath / 0.6f, 0.0f, 1.0f) : 1.0f;
    // At rest the matrix keeps an older pose, so callers must check rest before using it.
    if (!state.rest) {
        const glm::mat4& root = animator.transform().localToWorldMatrix();
        // Read from the right: world space into the controller's space, the pose there, then back
        // to world. It can therefore multiply any mesh's world matrix from the left, and all
        // meshes of a figure move together.
        state.world = root * pose.Matrix() * glm::inverse(root);
    }
    return state;
}

// The address comparison settles the exact type cheaply; IsA then admits derived cameras.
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

// Each call counts as one frame: it advances the stamps and the clock and ages the flashes. A
// negative dt is taken as zero, so the clock never runs backwards.
void SceneDrawer::Draw(const World& world, RenderQueue& queue, float dt) {
    ++_frame;
    _clock += std::max(dt, 0.0f);
    // Every mesh in this pass sees the same finished list, wherever the feedback sets stand in the
    // component order. Swapping also keeps both buffers' capacity.
    _flashes.swap(_nextFlashes);
    _nextFlashes.clear();
    // Exact type records first: a pointer compare per component keeps the pass cheap.
    const TypeInfo* meshType = &TypeRegistry::Of<MeshRenderer>();
    const TypeInfo* barType = &TypeRegistry::Of<HealthBar>();
    const TypeInfo* lineType = &TypeRegistry::Of<LineRenderer>();
    const TypeInfo* effectType = &TypeRegistry::Of<ParticleEffect>();
    const TypeInfo* feedbackType = &TypeRegistry::Of<FeedbackSet>();
    const TypeInfo* paintType = &TypeRegistry::Of<PaintSurface>();
    // Screen widgets live in a module above this one; they are known by their registered name.
    static const TypeInfo* widgetType = TypeRegistry::Find("Widget");
    for (Component* component : world.components()) {
        const TypeInfo* type = &component->type();
        // Address equality lets only the exact types through, not derived ones. The final else
        // branch below relies on this: what reaches it can only be a ParticleEffect.
        if (type != meshType && type != barType && type != lineType && type != effectType &&
            type != feedbackType && type != paintType) {
            continue;
        }
        if (!component->isActiveAndEnabled()) continue;
        if (type == meshType) {
            const auto& mesh = static_cast<const MeshRenderer&>(*component);
            MeshLook& look = _looks[mesh.GetInstanceID()];
            look.lastFrame = _frame;
            // Controllers and outlines are looked up once, and again when the mesh moved to
            // another hierarchy (a chunk flying off, an effect detached).
            const Transform* root = &mesh.transform().root();
            if (!look.resolved || look.root != root) {
                look.resolved = true;
                look.root = root;
                // A null result is remembered too, and is not looked up again while the root stays
                // the same.
                look.animator = Ref<Animator>(mesh.GetComponentInParent<Animator>());
                look.outline = Ref<Outline>(mesh.GetComponentInParent<Outline>());
                look.silhouette = Ref<Silhouette>(mesh.GetComponentInParent<Silhouette>());
            }
            glm::mat4 model = mesh.ModelMatrix();
            Color color = mesh.color;
            bool down = false;
            // Under a disabled controller the mesh keeps its own matrix and colour.
            if (const Animator* animator = look.animator.Get();
                animator != nullptr && animator->isActiveAndEnabled()) {
                const MotionState& motion = Motion(*animator);
                if (!motion.rest) model = motion.world * model;
                color = {color.r * motion.darken, color.g * motion.darken, color.b * motion.darken, color.a};
                down = motion.down;
            }
            Color glow = Color::Clear();
            for (const Flash& flash : _flashes) {
                // The strongest flash wins rather than adding up: alphas 0.3 and 0.6 give 0.6.
                // Testing alpha first spares the walk up the hierarchy for weaker ones.
                if (flash.color.a > glow.a && Under(mesh.gameObject(), flash.target)) glow = flash.color;
            }
            if (glow.a > 0.0f) {
                queue.SubmitGlowing(mesh.mesh, model, color, glow, mesh.castShadows);
            } else {
                queue.Submit(mesh.mesh, model, color, mesh.castShadows);
            }
            if (const Outline* outline = look.outline.Get(); outline != nullptr && outline->IsVisible()) {
                queue.SubmitOutline(mesh.mesh, model, outline->color, outline->width);
            }
            if (const Silhouette* silhouette = look.silhouette.Get();
                silhouette != nullptr && silhouette->IsVisible() && !down) {
                queue.SubmitSilhouette(mesh.mesh, model, silhouette->color);
            }
        } else if (type == feedbackType) {
            const auto& set = static_cast<const FeedbackSet&>(*component);
            if (!set.IsPlaying()) continue;
            for (std::size_t i = 0; i < set.effects.size(); ++i) {
                const FeedbackEffect& effect = set.effects[i];
                if (effect.type != FeedbackEffectType::Flash) continue;
                const float weight = set.EffectWeight(i) * std::clamp(effect.intensity, 0.0f, 1.0f);
                if (weight <= 0.0f) continue;
                // An effect without a target flashes the object that carries the set.
                const GameObject* target = effect.target.Get();
                _nextFlashes.push_back({target != nullptr ? target : &set.gameObject(),
                                        {effect.color.r, effect.color.g, effect.color.b, weight * 0.85f}});
            }
        } else if (type == paintType) {
            const auto& surface = static_cast<const PaintSurface&>(*component);
            for (std::size_t i = 0; i < surface.KeptCount(); ++i) {
                const PaintSplat& splat = surface.KeptSplat(i);
                Decal decal;
                decal.position = splat.position;
                decal.radius = splat.diameter * 0.5f;
                decal.rotationDegrees = splat.angle;
                decal.color = splat.color;
                // The index is scrambled into a 32-bit value, wrapping on overflow: 1 gives
                // 2654435761, 2 gives 1013904226. It depends on nothing else, so a splat keeps its
                // shape from frame to frame while it keeps its index.
                decal.shape = static_cast<std::uint32_t>(i * 2654435761U);
                decal.style = StyleOf(splat.shape);
                queue.SubmitDecal(decal);
            }
        } else if (type == barType) {
            const auto& bar = static_cast<const HealthBar&>(*component);
            if (!bar.IsShown() || HasWidget(bar, widgetType)) continue;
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
            // Four points make three segments. Writing i + 1 < n rather than i < n - 1 matters for
            // an empty line, where the unsigned n - 1 would wrap to a huge count.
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
            EffectState& state = _effects[effect.GetInstanceID()];
            state.lastFrame = _frame;
            // Several plays between two frames change the count once and give one burst. The
            // stream's remainder is dropped, and streaming begins on the next frame.
            if (effect.PlayCount() != state.playCount) {
                state.playCount = effect.PlayCount();
                state.pending = 0.0f;
                // Played since the last frame drawn, even if it already ended again.
                queue.EmitParticles(BurstFor(effect, BurstCount(effect)));
            } else if (effect.IsPlaying() && effect.loop) {
                // Fractions carry over so that the rate holds at any frame rate: size 2 with dt
                // 0.02 owes 1.2 particles, so 1 is emitted and 0.2 stays for the next frame.
                state.pending += STREAM_PER_SECOND * std::clamp(effect.size, 0.3f, 4.0f) * std::max(dt, 0.0f);
                const int whole = static_cast<int>(state.pending);
                if (whole > 0) {
                    state.pending -= static_cast<float>(whole);
                    queue.EmitParticles(BurstFor(effect, whole));
                }
            }
        }
    }
    // Must follow the loop, once everything drawn carries this frame's stamp. An object that is
    // inactive on just this frame loses its entry too and is treated as newly met when it returns.
    if (_frame % PRUNE_EVERY == 0) {
        std::erase_if(_effects, [&](const auto& entry) { return entry.second.lastFrame != _frame; });
        std::erase_if(_motions, [&](const auto& entry) { return entry.second.frame != _frame; });
        std::erase_if(_looks, [&](const auto& entry) { return entry.second.lastFrame != _frame; });
    }
}

}  // namespace Platform
