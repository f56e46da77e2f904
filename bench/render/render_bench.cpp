// Frame cost of a crowded level: 1,000 actors with health bars, a floor, splats and particles.
//
// The GL benchmarks open a 540 x 960 window (a real display, Xvfb, or SDL's off-screen driver)
// and time whole frames: submission, both passes, the swap and a finish, so the number is what
// the player would feel. Each reports its frame time beside the 60 Hz budget (16.7 ms).
// BM_SceneFrame_1000Actors is the game's own path: a world of 1,000 walking, outlined actors
// with health bars, one in ten flashing, on a floor with 2,000 paint splats, walked by the scene
// drawer (procedural motion, flashes, outlines, splats) into the renderer.
// Results per machine: bench/render/results/<machine>.txt.
// Run with a display, e.g. `sh tests/platform/window/run_with_display.sh <build>/bench/render/bench_render`,
// or without one through SDL's off-screen driver: `SDL_VIDEODRIVER=offscreen <build>/.../bench_render`.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/outline.hpp"
#include "platform/presentation/paint_brush.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "platform/render/camera_rig.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/scene_drawer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/window/window.hpp"

namespace {

using namespace Platform;

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kActors = 1000;

Vector3 ActorPosition(int i) {
    // A loose crowd filling the view of the default camera rig.
    const float angle = static_cast<float>(i) * 2.39996f;
    const float radius = 1.2f * std::sqrt(static_cast<float>(i));
    return {std::cos(angle) * radius * 0.45f, 0.0f, std::sin(angle) * radius * 0.8f};
}

// Counts submissions and drops them: the cost of walking the scene alone.
class NullQueue final : public RenderQueue {
public:
    int count = 0;
    void Submit(MeshKind, const glm::mat4&, const Color&, bool) override { ++count; }
    void SubmitLine(const Vector3&, const Vector3&, const Color&, float) override { ++count; }
    void SubmitBillboardBar(const BillboardBar&) override { ++count; }
    void SubmitDecal(const Decal&) override { ++count; }
    void EmitParticles(const ParticleBurst&) override { ++count; }
};

// A level's crowd as templates build it: the controller, outline and health bar on the actor,
// the mesh on a child, and a damage feedback set that flashes the mesh (one actor in ten is
// flashing at any time); a painted floor under them.
void BuildCrowd(Engine& engine) {
    GameObject& floor = GameObject::Create("Floor");
    auto& floorMesh = floor.AddComponent<MeshRenderer>();
    floorMesh.mesh = MeshKind::Plane;
    floorMesh.color = {0.45f, 0.5f, 0.38f, 1.0f};
    floor.transform().SetLocalScale({80.0f, 1.0f, 80.0f});
    auto& surface = floor.AddComponent<PaintSurface>();
    auto& brush = GameObject::Create("Brush").AddComponent<PaintBrush>();
    brush.shape = BrushShape::Splat;
    brush.color = {0.5f, 0.05f, 0.05f, 0.9f};
    brush.size = 0.6f;
    for (int i = 0; i < 2000; ++i) {
        brush.angle = static_cast<float>(i * 37 % 360);
        surface.Paint(brush, ActorPosition(i % kActors) + Vector3(0.3f, 0.0f, -0.2f), Math::Up);
    }
    for (int i = 0; i < kActors; ++i) {
        GameObject& actor = GameObject::Create("Actor");
        actor.transform().SetPosition(ActorPosition(i));
        actor.transform().SetEulerAngles({0.0f, static_cast<float>(i * 53 % 360), 0.0f});
        actor.AddComponent<Animator>().SetFloat("Moving", 1.0f);
        actor.AddComponent<Outline>().width = 0.035f;
        actor.AddComponent<HealthBar>().UpdateBar(50, 0, 100, true);
        GameObject& model = GameObject::Create("Model");
        model.transform().SetParent(&actor.transform(), false);
        auto& mesh = model.AddComponent<MeshRenderer>();
        mesh.mesh = MeshKind::Humanoid;
        mesh.color = {0.4f, 0.66f, 0.29f, 1.0f};
        GameObject& damaged = GameObject::Create("Damaged");
        damaged.transform().SetParent(&actor.transform(), false);
        auto& flash = damaged.AddComponent<FeedbackSet>();
        FeedbackEffect effect;
        effect.type = FeedbackEffectType::Flash;
        effect.target = Ref<GameObject>(model);
        effect.duration = 1e6f;
        flash.effects.push_back(effect);
        if (i % 10 == 0) flash.Play();
    }
    engine.Step();
}

void BM_SceneWalk_1000Actors(benchmark::State& state) {
    Engine engine;
    BuildCrowd(engine);
    SceneDrawer drawer;
    NullQueue queue;
    for (auto _ : state) {
        drawer.Draw(engine.world(), queue, 1.0f / 60.0f);
        benchmark::DoNotOptimize(queue.count);
    }
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_SceneWalk_1000Actors);

// Opens the benchmark window, or reports why it cannot.
std::unique_ptr<Window> OpenWindow(benchmark::State& state, int msaa) {
    WindowOptions options;
    options.title = "render benchmark";
    options.vsync = false;
    options.allowOffscreen = true;
    options.msaaSamples = msaa;
    try {
        return std::make_unique<Window>(options);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void ReportFrame(benchmark::State& state, double seconds, const Renderer& renderer, const Window& window) {
    const double frameMs = seconds * 1000.0 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_60Hz_ms"] = kBudgetMs;
    state.counters["of_budget_pct"] = frameMs / kBudgetMs * 100.0;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    const Vector2 pixels = window.drawableSize();
    state.SetLabel(window.gl().renderer + ", " + std::to_string(static_cast<int>(pixels.x)) + "x" +
                   std::to_string(static_cast<int>(pixels.y)) + ", msaa " + std::to_string(window.msaaSamples()));
}

// The whole game path for a frame: the scene drawer walks the world into the renderer, which
// draws shadows, meshes, outlines, splats, bars and particles; then the swap and a finish.
void BM_SceneFrame_1000Actors(benchmark::State& state) {
    std::unique_ptr<Window> window = OpenWindow(state, 0);
    if (!window) {
        for (auto _ : state) {
        }
        return;
    }
    Engine engine;
    BuildCrowd(engine);
    Renderer renderer;
    SceneDrawer drawer;
    const Vector2 pixels = window->drawableSize();
    CameraRig rig;
    rig.SnapTo(Vector3(0.0f));
    const Camera camera = rig.CameraFor(pixels.x / pixels.y);
    auto frame = [&] {
        renderer.UpdateParticles(1.0f / 60.0f);
        renderer.BeginFrame(camera, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        drawer.Draw(engine.world(), renderer, 1.0f / 60.0f);
        renderer.EndFrame();
        window->SwapBuffers();
        glFinish();
    };
    for (int i = 0; i < 5; ++i) frame();
    if (const char* folder = std::getenv("ZH_BENCH_SCREENSHOTS")) {
        renderer.BeginFrame(camera, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        drawer.Draw(engine.world(), renderer, 1.0f / 60.0f);
        renderer.EndFrame();
        try {
            WriteScreenshot(std::filesystem::path(folder) / "scene_frame_1000.png");
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
        window->SwapBuffers();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFrame(state, seconds, renderer, *window);
    state.counters["outlines"] = renderer.stats().outlines;
    state.counters["decals"] = renderer.stats().decals;
}
BENCHMARK(BM_SceneFrame_1000Actors)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame_1000Actors(benchmark::State& state) {
    WindowOptions options;
    options.title = "render benchmark";
    options.vsync = false;
    options.allowOffscreen = true;
    options.msaaSamples = static_cast<int>(state.range(0));
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    try {
        window = std::make_unique<Window>(options);
        RenderSettings settings;
        settings.shadows = state.range(1) != 0;
        renderer = std::make_unique<Renderer>(settings);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        for (auto _ : state) {
        }
        return;
    }
    const Vector2 pixels = window->drawableSize();
    CameraRig rig;
    rig.SnapTo(Vector3(0.0f));
    const Camera camera = rig.CameraFor(pixels.x / pixels.y);
    std::vector<glm::mat4> models;
    for (int i = 0; i < kActors; ++i) {
        models.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), ActorPosition(i)), static_cast<float>(i),
                                     Vector3(0, 1, 0)));
    }
    const glm::mat4 floor = glm::scale(glm::mat4(1.0f), Vector3(80.0f, 1.0f, 80.0f));

    const int actorsDrawn = std::clamp(static_cast<int>(state.range(2)), 0, kActors);
    auto frame = [&](int index, bool swap = true) {
        renderer->BeginFrame(camera, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        renderer->Submit(MeshKind::Plane, floor, {0.45f, 0.48f, 0.42f, 1.0f});
        for (int i = 0; i < actorsDrawn; ++i) {
            renderer->Submit(MeshKind::Humanoid, models[static_cast<std::size_t>(i)], {0.4f, 0.7f, 0.35f, 1.0f});
            BillboardBar bar;
            bar.position = ActorPosition(i) + Vector3(0, 2.2f, 0);
            bar.fill = 0.6f;
            renderer->SubmitBillboardBar(bar);
        }
        for (int i = 0; i < 200; ++i) {
            renderer->SubmitDecal({ActorPosition(i * 5), 0.8f, static_cast<float>(i * 37), {0.5f, 0.05f, 0.05f, 0.9f},
                                   static_cast<std::uint32_t>(i)});
        }
        if (index % 10 == 0) renderer->EmitParticles({ActorPosition(index % kActors) + Vector3(0, 1, 0), Color::Red(), 20});
        renderer->UpdateParticles(1.0f / 60.0f);
        renderer->EndFrame();
        if (swap) window->SwapBuffers();
        glFinish();
    };
    for (int i = 0; i < 5; ++i) frame(i);  // warm-up: buffers sized, shaders compiled
    // ZH_BENCH_SCREENSHOTS=<folder> keeps a picture of what each case measures.
    if (const char* folder = std::getenv("ZH_BENCH_SCREENSHOTS")) {
        frame(0, false);
        const std::string name = "frame_msaa" + std::to_string(state.range(0)) + "_shadows" +
                                 std::to_string(state.range(1)) + "_actors" + std::to_string(actorsDrawn) + ".png";
        try {
            WriteScreenshot(std::filesystem::path(folder) / name);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
        window->SwapBuffers();
    }

    int index = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame(index++);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFrame(state, seconds, *renderer, *window);
}
// Arguments: multisampling (0 or 4), shadows (0 off, 1 on), actors drawn (1 shows the fixed cost
// of the floor, clear and swap).
BENCHMARK(BM_Frame_1000Actors)
    ->ArgNames({"msaa", "shadows", "actors"})
    ->Args({4, 1, kActors})
    ->Args({0, 1, kActors})
    ->Args({0, 0, kActors})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
