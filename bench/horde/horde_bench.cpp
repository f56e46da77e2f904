// Frame cost of a big fight (`HordeFrame/<N>`): the level of tests/support/horde_level.hpp,
// built from the game's real templates, with N zombies following the leader and N / 4 enemies of
// every behaviour fighting them under a combat limiter, while the leader walks a slow circle.
//
// Each case builds its level once, runs the warm-up, then times 300 single frames. Nothing is
// respawned: the live population is counted after every timed frame (outside the timing) and
// reported beside the time, so that a case whose crowd thinned out cannot pass for a fast one.
// Counters:
//   ms_median        median wall time of one frame (all systems, headless: no render step)
//   budget_fraction  ms_median / 8.33 ms (one frame at 120 Hz)
//   us_per_zombie    ms_median * 1000 / N: flat when the cost grows linearly with N
//   growth           ms_median / ms_median at N = 200: linear growth is N / 200
//   zombies_min, zombies_mean, enemies_min, enemies_mean
//                    the live zombies and enemies over the timed frames
//   combat_min, combat_mean
//                    the zombies attacking a target over the timed frames
//   zombies, enemies the population left at the end: the same figures for the same code, as the
//                    run is deterministic (a change of rounding shows here first)
//   peak_rss_MB      the process's peak resident memory so far (getrusage)
//
// Everything runs on one core, as on a phone: the engine has no worker threads. Pin the process
// to one core when measuring (`taskset -c 3 bench_horde`).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/joystick.hpp"
#include "tests/support/horde_level.hpp"

namespace {

constexpr double BUDGET_MS = 1000.0 / 120.0;
constexpr int TIMED_FRAMES = 300;
constexpr int BASE_ZOMBIES = 200;

// A scratch data folder for the run (preferences, analytics), removed afterwards.
class ScratchDataDirectory {
public:
    ScratchDataDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zh-bench-horde-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) _path = pattern;
        _previousData = Platform::AppPaths::DataDirectory();
        _previousAssets = Platform::AppPaths::AssetsDirectory();
        Platform::AppPaths::SetDataDirectory(_path);
        Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");
    }
    ~ScratchDataDirectory() {
        Platform::AppPaths::SetDataDirectory(_previousData);
        Platform::AppPaths::SetAssetsDirectory(_previousAssets);
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    ScratchDataDirectory(const ScratchDataDirectory&) = delete;
    ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

private:
    std::filesystem::path _path;
    std::filesystem::path _previousData;
    std::filesystem::path _previousAssets;
};

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double& BaseMedian() {
    static double median = 0.0;
    return median;
}

// Minimum and mean of a count over the timed frames.
struct Tally {
    double min = 0.0;
    double sum = 0.0;
    int samples = 0;
    void Add(std::size_t value) {
        const double v = static_cast<double>(value);
        min = samples == 0 ? v : std::min(min, v);
        sum += v;
        ++samples;
    }
    double Mean() const { return samples == 0 ? 0.0 : sum / samples; }
};

void HordeFrame(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    const int enemies = zombies / 4;
    ScratchDataDirectory data;
    Platform::EngineOptions options;
    options.seed = 2024;
    auto engine = std::make_unique<Platform::Engine>(options);
    engine->ListSystem<Platform::PhysicsSystem>();
    engine->ListSystem<Platform::TweenSystem>();
    engine->LoadSceneFromText(HordeLevel::Json(zombies, enemies), "horde-bench.json", "Horde");
    Platform::Joystick* stick = Platform::FindObjectOfType<Platform::Joystick>();
    if (stick == nullptr) {
        state.SkipWithError("the HUD has no joystick");
        return;
    }

    std::int64_t frame = 0;
    for (; frame < HordeLevel::WARMUP_FRAMES; ++frame) {
        HordeLevel::Steer(*stick, frame);
        engine->Step();
    }

    // The fight spawns nobody, so the population is the one the warm-up left, less the dead.
    std::vector<Platform::Ref<Game::Zombie>> horde;
    for (Game::Zombie* zombie : Platform::FindObjectsOfType<Game::Zombie>()) horde.emplace_back(zombie);
    std::vector<Platform::Ref<Game::Enemy>> foes;
    for (Game::Enemy* enemy : Platform::FindObjectsOfType<Game::Enemy>()) foes.emplace_back(enemy);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(TIMED_FRAMES));
    Tally liveZombies;
    Tally liveEnemies;
    Tally inCombat;
    std::size_t zombiesLeft = 0;
    std::size_t enemiesLeft = 0;
    for (auto _ : state) {
        HordeLevel::Steer(*stick, frame++);
        const auto start = std::chrono::steady_clock::now();
        engine->Step();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        zombiesLeft = 0;
        std::size_t attacking = 0;
        for (const auto& zombie : horde) {
            if (const Game::Zombie* z = zombie.Get()) {
                ++zombiesLeft;
                if (z->State() == Game::ZombieState::Attack) ++attacking;
            }
        }
        enemiesLeft = static_cast<std::size_t>(std::count_if(
            foes.begin(), foes.end(), [](const auto& enemy) { return enemy.Get() != nullptr; }));
        liveZombies.Add(zombiesLeft);
        liveEnemies.Add(enemiesLeft);
        inCombat.Add(attacking);
        state.ResumeTiming();
    }

    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    if (zombies == BASE_ZOMBIES) BaseMedian() = median;
    state.counters["ms_median"] = median;
    state.counters["budget_fraction"] = median / BUDGET_MS;
    state.counters["us_per_zombie"] = median * 1000.0 / zombies;
    if (BaseMedian() > 0.0) state.counters["growth"] = median / BaseMedian();
    state.counters["zombies_min"] = liveZombies.min;
    state.counters["zombies_mean"] = liveZombies.Mean();
    state.counters["enemies_min"] = liveEnemies.min;
    state.counters["enemies_mean"] = liveEnemies.Mean();
    state.counters["combat_min"] = inCombat.min;
    state.counters["combat_mean"] = inCombat.Mean();
    state.counters["zombies"] = static_cast<double>(zombiesLeft);
    state.counters["enemies"] = static_cast<double>(enemiesLeft);
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    engine.reset();
}

// N = 200 runs first: the others' growth is measured against it.
BENCHMARK(HordeFrame)
    ->Arg(BASE_ZOMBIES)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(TIMED_FRAMES)
    ->Unit(benchmark::kMillisecond);

}  // namespace
