// Boot to the first level frame, headless: the real loading scene "Loading" (CoreBehaviour boots
// Core, MainLoader reloads the save, passes the consent gate, starts Analytics, makes its two
// random pauses and loads the build's first level) up to the end of the first frame of
// "The Outskirts".
//
// The set-up is that of a later app start: a preparation boot in a fresh temporary data folder
// accepts consent by clicking the popup's continue button and quits, which saves the consent, so
// the timed boots pass the gate without waiting. The time server query fails at once (no
// network), as it does on a device that is offline.
//
// How the loader's designed pauses are excluded: the engine runs on its fixed headless clock
// with a frame duration of one second while "Loading" is active, so the 1 s pause after 10 % and
// the two pauses drawn from `randomDelay` (1 to 1.5 s each) last one or two frames each instead
// of seconds of wall time. The wall time of a boot is therefore the cost of the frames and of the
// loads, with only a handful of (nearly empty) extra loading frames standing in for the pauses.
// Once the loader has shown 100 % and asked for the level, the frame duration goes back to the
// normal 1/60 s, so the first level frame is an ordinary frame. The random source is re-seeded
// before every boot, so every boot draws the same pauses and steps the same number of frames.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/time/unbiased_time.hpp"
#include "game/shell/gdpr_popup.hpp"
#include "game/shell/main_loader.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/net/async_task.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "platform/system/preference_store.hpp"
#include "platform/ui/button.hpp"

namespace {

constexpr std::string_view LOADING_SCENE = "Loading";
constexpr std::string_view FIRST_LEVEL = "The Outskirts";
constexpr double LOADING_FRAME_SECONDS = 1.0;
constexpr double LEVEL_FRAME_SECONDS = 1.0 / 60.0;
constexpr std::uint64_t SEED = 12345;
// A boot that has not reached the level after this many frames has failed.
constexpr int FRAME_CAP = 600;

std::filesystem::path TemporaryFolder(std::string_view name) {
    return std::filesystem::temp_directory_path() /
           ("zh-bench-boot-" + std::string(name) + "-" + std::to_string(::getpid()));
}

// Keeps the frame duration long while the loading scene runs, and back at the normal 1/60 s from
// the frame after the loader has asked for the level (the frame that loads and runs it).
class PauseSkipper final : public Platform::EngineSystem {
public:
    explicit PauseSkipper(Platform::Engine& engine) : _engine(engine) {}
    void OnFrameEnd() override {
        if (Platform::SceneManager::GetActiveScene().name != LOADING_SCENE) return;
        const Game::MainLoader* loader = Platform::FindObjectOfType<Game::MainLoader>();
        if (loader != nullptr && loader->Progress() >= 1.0f) _engine.SetFrameDuration(LEVEL_FRAME_SECONDS);
    }

private:
    Platform::Engine& _engine;
};

// One app start over the data folder in effect: a fresh engine with the loading scene.
std::unique_ptr<Platform::Engine> StartApp() {
    Platform::EngineOptions options;
    options.frameDuration = LOADING_FRAME_SECONDS;
    options.seed = SEED;
    auto engine = std::make_unique<Platform::Engine>(options);
    engine->AddSystem<PauseSkipper>(*engine);
    engine->ListSystem<Platform::PhysicsSystem>();
    engine->ListSystem<Platform::TweenSystem>();
    engine->LoadSceneImmediately(LOADING_SCENE);
    return engine;
}

bool InFirstLevel() { return Platform::SceneManager::GetActiveScene().name == FIRST_LEVEL; }

// Steps until the frame that loaded the first level has run (its Start, Update and LateUpdate);
// returns the frames stepped, or none when the cap passes first.
std::optional<int> StepToFirstLevelFrame(Platform::Engine& engine) {
    for (int frames = 1; frames <= FRAME_CAP; ++frames) {
        engine.Step();
        if (InFirstLevel()) return frames;
    }
    return std::nullopt;
}

void EndApp(std::unique_ptr<Platform::Engine>& engine) {
    engine.reset();
    Platform::PreferenceStore::CloseDefault();
}

// The first start: waits for the consent popup, clicks its continue button, plays on to the first
// level and quits, which saves the consent in the data folder. Returns an error text or "".
std::string PrepareData(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Platform::AppPaths::SetDataDirectory(folder);
    auto engine = StartApp();
    std::string problem;
    const Game::GDPRPopup* popup = nullptr;
    for (int frame = 0; frame < FRAME_CAP && popup == nullptr; ++frame) {
        engine->Step();
        const Game::GDPRPopup* found = Platform::FindObjectOfType<Game::GDPRPopup>(true);
        if (found != nullptr && found->gameObject().activeInHierarchy() && found->HasContinueListener())
            popup = found;
    }
    if (popup == nullptr) {
        problem = "the consent popup never showed";
    } else if (Platform::Button* button = popup->continueButton.Get();
               button == nullptr || !button->Click()) {
        problem = "the consent popup's continue button cannot be clicked";
    } else if (!StepToFirstLevelFrame(*engine)) {
        problem = "the preparation boot never reached the first level";
    }
    engine->SendApplicationQuit();
    EndApp(engine);
    return problem;
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

void BM_BootToFirstLevelFrame(benchmark::State& state) {
    const std::filesystem::path prepared = TemporaryFolder("prepared");
    const std::filesystem::path work = TemporaryFolder("run");
    const std::filesystem::path previousData = Platform::AppPaths::DataDirectory();
    const std::filesystem::path previousAssets = Platform::AppPaths::AssetsDirectory();
    Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");
    Fennowcraft::UnbiasedTime::SetNetworkTimeQuery([](std::string_view, int, float, Platform::TaskGroup&) {
        return Platform::AsyncTask<std::optional<std::int64_t>>::FromResult(std::nullopt);
    });
    // The boots' log lines go to a buffer (shown when a boot fails), not to the terminal.
    std::ostringstream log;
    Platform::Log::SetOutput(&log);

    std::string problem = PrepareData(prepared);
    std::int64_t frames = 0;
    std::int64_t loadingFrames = 0;
    double skippedGameSeconds = 0.0;
    if (problem.empty()) {
        for (auto _ : state) {
            state.PauseTiming();
            CopyFolder(prepared, work);  // every boot starts from the same saved game
            Platform::AppPaths::SetDataDirectory(work);
            log.str({});
            state.ResumeTiming();

            auto engine = StartApp();
            const std::optional<int> stepped = StepToFirstLevelFrame(*engine);

            state.PauseTiming();
            if (!stepped) {
                problem = "a boot never reached the first level";
            } else {
                frames += *stepped;
                loadingFrames += *stepped - 1;
                // Game time on the loading scene's long frames: what the pauses would have waited.
                skippedGameSeconds += Platform::Time::timeAsDouble() - LEVEL_FRAME_SECONDS;
            }
            EndApp(engine);
            state.ResumeTiming();
            if (!problem.empty()) break;
        }
    }

    Platform::Log::SetOutput(nullptr);
    Fennowcraft::UnbiasedTime::SetNetworkTimeQuery({});
    Platform::AppPaths::SetDataDirectory(previousData);
    Platform::AppPaths::SetAssetsDirectory(previousAssets);
    std::error_code ignored;
    std::filesystem::remove_all(prepared, ignored);
    std::filesystem::remove_all(work, ignored);
    if (!problem.empty()) {
        state.SkipWithError((problem + "\n" + log.str()).c_str());
        return;
    }
    const auto boots = static_cast<double>(state.iterations());
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / boots);
    state.counters["loading_frames"] = benchmark::Counter(static_cast<double>(loadingFrames) / boots);
    state.counters["game_s_in_loading"] = benchmark::Counter(skippedGameSeconds / boots);
}

BENCHMARK(BM_BootToFirstLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
