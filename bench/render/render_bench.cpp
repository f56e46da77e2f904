// Frame cost of a crowded level: 1,000 of the game's actors with health bars, a floor, splats
// and particles.
//
// The GL benchmarks open a 540 x 960 window (a real display, Xvfb, or SDL's off-screen driver)
// and time whole frames: submission, every pass, the swap and a finish, so the number is what
// the player would feel. Each reports its frame time beside the 60 Hz budget (16.7 ms).
// BM_SceneFrame_1000Actors is the game's own path at the window's default quality (Auto: Low on a
// software renderer, render_quality.hpp): a level of 1,000 actors cloned from the game's
// templates (800 zombies of the three kinds, outlined, and 200 enemies of the five kinds with
// their health bars shown), one in ten flashing from a hit, on a level floor with 2,000 paint
// splats, walked by the scene drawer (motion, flashes, outlines, splats) into the renderer.
// Results per machine: bench/render/results/<machine>.txt.
// Run with a display, e.g. `sh tests/platform/window/run_with_display.sh <build>/bench/render/bench_render`,
// or without one through SDL's off-screen driver: `SDL_VIDEODRIVER=offscreen <build>/.../bench_render`.
// A software renderer spreads its pixels over threads (llvmpipe: LP_NUM_THREADS, default one
// per core); the results file says how many it had.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/paint_brush.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/render/camera_rig.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/scene_drawer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/transform.hpp"
#include "platform/window/window.hpp"

namespace {

using namespace Platform;

constexpr double BUDGET_MS = 1000.0 / 60.0;
constexpr int ACTORS = 1000;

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

std::string Number(float value) { return std::to_string(value); }

// A level's crowd as the game's templates build it, on a level's floor (a box with a paint
// surface, as the levels have): zombies of every kind, and a fifth of the crowd enemies of every
// behaviour under a combat limiter. One actor in ten shows its hit flash, every enemy its health
// bar, and 2,000 splats lie on the floor, painted with the game's splat brush.
void BuildCrowd(Engine& engine) {
    static constexpr const char* ZOMBIE_KINDS[] = {"Zombie", "Zombie", "ZombieRunner", "ZombieBrute"};
    static constexpr const char* ENEMY_KINDS[] = {"EnemyWalker", "EnemyChaser", "EnemyHitter", "EnemyShooter",
                                                  "EnemyMixed"};
    AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");
    Random::InitState(2024);
    engine.ListSystem<PhysicsSystem>();
    engine.ListSystem<TweenSystem>();
    std::string json = R"({"objects": [
      {"name": "Ground", "layer": 9, "position": [0, -0.5, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "color": "#6B5E4CFF", "scale": [80, 1, 80], "castShadows": false},
        {"type": "PaintSurface", "capacity": 4096}]},
      {"name": "Level", "components": [{"type": "CombatLimiter", "maxActiveCombatValue": 40}]},
)";
    for (int i = 0; i < ACTORS; ++i) {
        const bool enemy = i % 5 == 4;
        const char* kind = enemy ? ENEMY_KINDS[(i / 5) % 5] : ZOMBIE_KINDS[i % 4];
        const Vector3 p = ActorPosition(i);
        json += R"({"template": ")" + std::string(kind) + R"(", "name": "Actor )" + std::to_string(i) +
                R"(", "position": [)" + Number(p.x) + ", 0, " + Number(p.z) + R"(], "rotation": [0, )" +
                Number(static_cast<float>(i * 53 % 360)) + ", 0]},\n";
    }
    json += R"({"name": "End"}]})";
    engine.LoadSceneFromText(json, "render-bench.json", "Crowd");

    auto* surface = GameObject::Find("Ground")->GetComponent<PaintSurface>();
    auto* brush = Templates::Get("BrushSplat").GetComponent<PaintBrush>();
    brush->color = {0.5f, 0.05f, 0.05f, 0.9f};
    for (int i = 0; i < 2000; ++i) {
        brush->angle = static_cast<float>(i * 37 % 360);
        surface->Paint(*brush, ActorPosition(i % ACTORS) + Vector3(0.3f, 0.0f, -0.2f), Math::UP);
    }
    for (int i = 0; i < ACTORS; ++i) {
        GameObject* actor = GameObject::Find("Actor " + std::to_string(i));
        if (actor == nullptr) continue;
        if (auto* bar = actor->GetComponentInChildren<HealthBar>()) bar->UpdateBar(50, 0, 100, true);
        if (i % 10 != 0) continue;
        if (Transform* hit = actor->transform().Find("Feedback/Damaged")) {
            if (auto* flash = hit->gameObject().GetComponent<FeedbackSet>()) flash->Play();
        }
    }
    // The flashes and the drawer's book-keeping start with a frame; the crowd then stands still,
    // so that every timed frame draws the same picture.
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
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
BENCHMARK(BM_SceneWalk_1000Actors);

// Opens the benchmark window (the game's window options but for vsync), or reports why it
// cannot.
std::unique_ptr<Window> OpenWindow(benchmark::State& state, Quality quality) {
    WindowOptions options;
    options.title = "render benchmark";
    options.vsync = false;
    options.allowOffscreen = true;
    options.quality = quality;
    try {
        return std::make_unique<Window>(options);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void ReportFrame(benchmark::State& state, double seconds, const Renderer& renderer, const Window& window) {
    const double frameMs =
        seconds * 1000.0 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_60Hz_ms"] = BUDGET_MS;
    state.counters["of_budget_pct"] = frameMs / BUDGET_MS * 100.0;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["shadow_casters"] = renderer.stats().shadowCasters;
    const Vector2 pixels = window.drawableSize();
    state.SetLabel(window.gl().renderer + ", " + std::to_string(static_cast<int>(pixels.x)) + "x" +
                   std::to_string(static_cast<int>(pixels.y)) + ", msaa " +
                   std::to_string(window.msaaSamples()) + ", quality " +
                   std::string(QualityName(window.quality())));
}

// The whole game path for a frame: the scene drawer walks the world into the renderer, which
// draws shadows, meshes, outlines, splats, bars and particles; then the swap and a finish.
void BM_SceneFrame_1000Actors(benchmark::State& state) {
    std::unique_ptr<Window> window = OpenWindow(state, Quality::Auto);
    if (!window) {
        for (auto _ : state) {
        }
        return;
    }
    Engine engine;
    BuildCrowd(engine);
    Renderer renderer(WithQuality({}, window->quality()));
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

// The renderer alone, at a chosen quality: the crowd submitted straight (one mesh and bar per
// actor, 200 splats, a particle burst every tenth frame), without templates or the drawer.
void BM_Frame_1000Actors(benchmark::State& state) {
    std::unique_ptr<Window> window = OpenWindow(state, state.range(0) != 0 ? Quality::High : Quality::Low);
    std::unique_ptr<Renderer> renderer;
    if (window) {
        try {
            RenderSettings settings = WithQuality({}, window->quality());
            settings.shadows = state.range(1) != 0;
            renderer = std::make_unique<Renderer>(settings);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
    if (!renderer) {
        for (auto _ : state) {
        }
        return;
    }
    const Vector2 pixels = window->drawableSize();
    CameraRig rig;
    rig.SnapTo(Vector3(0.0f));
    const Camera camera = rig.CameraFor(pixels.x / pixels.y);
    std::vector<glm::mat4> models;
    for (int i = 0; i < ACTORS; ++i) {
        models.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), ActorPosition(i)), static_cast<float>(i),
                                     Vector3(0, 1, 0)));
    }
    const glm::mat4 floor = glm::scale(glm::mat4(1.0f), Vector3(80.0f, 1.0f, 80.0f));

    const int actorsDrawn = std::clamp(static_cast<int>(state.range(2)), 0, ACTORS);
    auto frame = [&](int index, bool swap = true) {
        renderer->BeginFrame(camera, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        renderer->Submit(MeshKind::Plane, floor, {0.45f, 0.48f, 0.42f, 1.0f});
        for (int i = 0; i < actorsDrawn; ++i) {
            renderer->Submit(MeshKind::Humanoid, models[static_cast<std::size_t>(i)],
                             {0.4f, 0.7f, 0.35f, 1.0f});
            BillboardBar bar;
            bar.position = ActorPosition(i) + Vector3(0, 2.2f, 0);
            bar.fill = 0.6f;
            renderer->SubmitBillboardBar(bar);
        }
        for (int i = 0; i < 200; ++i) {
            renderer->SubmitDecal({ActorPosition(i * 5),
                                   0.8f,
                                   static_cast<float>(i * 37),
                                   {0.5f, 0.05f, 0.05f, 0.9f},
                                   static_cast<std::uint32_t>(i)});
        }
        if (index % 10 == 0)
            renderer->EmitParticles({ActorPosition(index % ACTORS) + Vector3(0, 1, 0), Color::Red(), 20});
        renderer->UpdateParticles(1.0f / 60.0f);
        renderer->EndFrame();
        if (swap) window->SwapBuffers();
        glFinish();
    };
    for (int i = 0; i < 5; ++i) frame(i);  // warm-up: buffers sized, shaders compiled
    // ZH_BENCH_SCREENSHOTS=<folder> keeps a picture of what each case measures.
    if (const char* folder = std::getenv("ZH_BENCH_SCREENSHOTS")) {
        frame(0, false);
        const std::string name = "frame_" + std::string(QualityName(window->quality())) + "_shadows" +
                                 std::to_string(state.range(1)) + "_actors" + std::to_string(actorsDrawn) +
                                 ".png";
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
// Arguments: quality (1 high, 0 low), shadows (0 off, 1 on), actors drawn (1 shows the fixed
// cost of the floor, clear and swap).
BENCHMARK(BM_Frame_1000Actors)
    ->ArgNames({"high", "shadows", "actors"})
    ->Args({1, 1, ACTORS})
    ->Args({0, 1, ACTORS})
    ->Args({0, 0, ACTORS})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
