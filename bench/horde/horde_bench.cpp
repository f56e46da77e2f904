// Frame cost of a big fight: an open level built from the game's real templates (the Player, the
// zombie kinds and the enemy kinds), N zombies following the leader and N/4 enemies of every
// behaviour fighting them under a combat limiter, while the leader walks a slow circle.
//
// Each benchmark builds its level once, runs a warm-up (the start invulnerability runs out, the
// horde closes up and the first fights start), then times single frames. Counters:
//   ms_median        median wall time of one frame (all systems, headless: no render step)
//   budget_fraction  ms_median / 8.33 ms (one frame at 120 Hz); the goal is 0.5 at N = 2,000
//   us_per_zombie    ms_median * 1000 / N: flat when the cost grows linearly with N
//   scaling          (ms_median / ms_median at N = 100) / (N / 100): 1.0 is exactly linear
//   zombies, enemies the population left at the end of the timed frames
//   peak_rss_MB      the process's peak resident memory so far (getrusage), so after the largest
//                    N it is the peak of the 2,000-zombie run
//
// Everything runs on one core, as on a phone: the engine has no worker threads.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"

namespace {

constexpr double kBudgetMs = 1000.0 / 120.0;
constexpr int kWarmupFrames = 180;
constexpr int kTimedFrames = 300;

// A scratch data folder for the run (preferences, analytics), removed afterwards.
class ScratchDataDirectory {
public:
    ScratchDataDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zh-bench-horde-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        previousData_ = Platform::AppPaths::DataDirectory();
        previousAssets_ = Platform::AppPaths::AssetsDirectory();
        Platform::AppPaths::SetDataDirectory(path_);
        Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");
    }
    ~ScratchDataDirectory() {
        Platform::AppPaths::SetDataDirectory(previousData_);
        Platform::AppPaths::SetAssetsDirectory(previousAssets_);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDataDirectory(const ScratchDataDirectory&) = delete;
    ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path previousData_;
    std::filesystem::path previousAssets_;
};

std::string Number(float value) { return std::to_string(value); }

// The level as scene text: ground, level objects and the player as in the game's own levels,
// the horde in a disc around the player (about 1.1 units apart), the enemies in a ring outside
// it, facing in. The limiter lets a fifth of the enemies engage at once, so that a big crowd
// really fights.
std::string HordeLevelJson(int zombies, int enemies) {
    static constexpr const char* kZombieKinds[] = {"Zombie", "Zombie", "ZombieRunner", "ZombieBrute"};
    static constexpr const char* kEnemyKinds[] = {"EnemyWalker", "EnemyChaser", "EnemyHitter", "EnemyShooter",
                                                  "EnemyMixed"};
    std::string json = R"({"objects": [
      {"name": "Ground", "layer": 9, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
      {"name": "Level", "components": [{"type": "CombatLimiter", "maxActiveCombatValue": )" +
                       std::to_string(std::max(3, enemies / 5)) + R"(}]},
      {"name": "CameraTarget"},
      {"template": "HUD"},
      {"template": "Player", "position": [0, 0, 0],
       "overrides": [{"type": "PlayerCharacter", "camTarget": "CameraTarget",
                      "rageBar": {"path": "HUD/RageBar", "component": "HealthBar"},
                      "abilityBar1": {"path": "HUD/AbilityBar1", "component": "HealthBar"},
                      "abilityBar2": {"path": "HUD/AbilityBar2", "component": "HealthBar"}}]},
)";
    json.reserve(json.size() + static_cast<std::size_t>(zombies + enemies) * 120u);
    // Sunflower disc: even spacing for any count.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    const float spacing = 1.1f;
    for (int i = 0; i < zombies; ++i) {
        const float r = spacing * std::sqrt(static_cast<float>(i) + 2.0f) * 0.6f;
        const float a = golden * static_cast<float>(i);
        json += R"({"template": ")" + std::string(kZombieKinds[i % 4]) + R"(", "name": "Zombie )" +
                std::to_string(i) + R"(", "position": [)" + Number(r * std::cos(a)) + ", 0, " +
                Number(r * std::sin(a)) + "]},\n";
    }
    const float hordeRadius = spacing * std::sqrt(static_cast<float>(zombies) + 2.0f) * 0.6f;
    for (int i = 0; i < enemies; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(enemies);
        const float r = hordeRadius + 6.0f + static_cast<float>(i % 5) * 2.5f;
        const float heading = 270.0f - a * 180.0f / std::numbers::pi_v<float>;  // facing the centre
        json += R"({"template": ")" + std::string(kEnemyKinds[i % 5]) + R"(", "name": "Enemy )" +
                std::to_string(i) + R"(", "position": [)" + Number(r * std::cos(a)) + ", 0, " +
                Number(r * std::sin(a)) + R"(], "rotation": [0, )" + Number(heading) + ", 0]},\n";
    }
    json += R"({"name": "End"}]})";
    return json;
}

double PeakRssMegabytes() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double& MedianAt100() {
    static double median = 0.0;
    return median;
}

void BM_HordeFrame(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    const int enemies = zombies / 4;
    ScratchDataDirectory data;
    Platform::Random::InitState(2024);
    auto engine = std::make_unique<Platform::Engine>();
    engine->LoadSceneFromText(HordeLevelJson(zombies, enemies), "horde-bench.json", "Horde");
    Platform::Joystick* stick = Platform::FindObjectOfType<Platform::Joystick>();
    if (stick == nullptr) {
        state.SkipWithError("the HUD has no joystick");
        return;
    }

    // Half deflection, one turn every 12 s: the horde keeps moving and sweeps the enemy ring.
    std::int64_t frame = 0;
    const auto steer = [&] {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(frame) / (12.0f * 60.0f);
        stick->SetDirection({0.5f * std::cos(a), 0.5f * std::sin(a)});
        ++frame;
    };
    for (int i = 0; i < kWarmupFrames; ++i) {
        steer();
        engine->Step();
    }

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(kTimedFrames));
    for (auto _ : state) {
        steer();
        const auto start = std::chrono::steady_clock::now();
        engine->Step();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    if (zombies == 100) MedianAt100() = median;
    state.counters["ms_median"] = median;
    state.counters["budget_fraction"] = median / kBudgetMs;
    state.counters["us_per_zombie"] = median * 1000.0 / zombies;
    if (MedianAt100() > 0.0) state.counters["scaling"] = (median / MedianAt100()) / (zombies / 100.0);
    state.counters["zombies"] = static_cast<double>(Platform::FindObjectsOfType<Game::Zombie>().size());
    state.counters["enemies"] = static_cast<double>(Platform::FindObjectsOfType<Game::Enemy>().size());
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    engine.reset();
}
BENCHMARK(BM_HordeFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
