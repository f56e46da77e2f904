#include "app/game_run.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/window/run_windowed.hpp"

void AddRunOptions(CLI::App& app, RunOptions& options) {
    app.add_flag("--headless", options.headless, "Run without a window, at a fixed 1/60 s frame");
    app.add_option("--frames", options.frames,
                   "Number of frames to run (default: until the app quits, at most " +
                       std::to_string(RunOptions::kDefaultFrames) + " headless)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                try {
                    std::size_t used = 0;
                    const long long value = std::stoll(text, &used);
                    if (used == text.size() && value >= 0) return {};
                } catch (const std::exception&) {
                }
                return "expected a whole number of frames (0 or more), got \"" + text + "\"";
            },
            "FRAMES"));
    app.add_option("--seed", options.seed, "Seed of the shared random source");
    app.add_option("--data-dir", options.dataDirectory,
                   "Folder for preferences and analytics (created if missing)");
    app.add_option("--assets-dir", options.assetsDirectory, "Folder holding scenes, templates and settings")
        ->check(CLI::ExistingDirectory);
    app.add_option("--scene", options.scene, "Start in this scene instead of the build list's first");
    app.add_flag("--autoplay", options.autoplay, "Let the built-in bot play");
    app.add_flag("--windowed-autoplay", options.windowedAutoplay, "Open the window and let the bot play");
    app.add_option("--screenshot", options.screenshot,
                   "Windowed: write the last frame to this PNG file and quit (with --frames)");
}

namespace {

void LoadFirstScene(Platform::Engine& engine, const RunOptions& options) {
    if (!options.scene.empty()) {
        engine.LoadSceneImmediately(options.scene);
    } else {
        const auto list = Platform::BuildList::Load(Platform::BuildList::DefaultPath());
        if (list.scenes.empty()) {
            throw Platform::LoadError(Platform::BuildList::DefaultPath().string(), "", "", "scenes",
                                      "the build list names no scene to start with");
        }
        engine.LoadSceneImmediately(0);
    }
}

int RunHeadless(const RunOptions& options) {
    Platform::Random::InitState(options.seed);
    Platform::EngineOptions engineOptions;
    engineOptions.frameDuration = 1.0 / 60.0;
    Platform::Engine engine(engineOptions);
    LoadFirstScene(engine, options);

    const std::int64_t frames = options.frames.value_or(RunOptions::kDefaultFrames);
    std::int64_t ran = 0;
    while (ran < frames && !engine.quitRequested()) {
        engine.Step();
        ++ran;
    }
    engine.SendApplicationQuit();

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", Platform::Time::timeAsDouble());
    std::cout << "headless run: " << ran << " frames, " << seconds << " s game time, scene \""
              << Platform::SceneManager::GetActiveScene().name << "\"" << std::endl;
    return 0;
}

int RunInWindow(const RunOptions& options) {
    Platform::Random::InitState(options.seed);
    Platform::EngineOptions engineOptions;
    engineOptions.realClock = true;
    engineOptions.windowed = true;
    Platform::Engine engine(engineOptions);
    LoadFirstScene(engine, options);

    Platform::WindowedRunOptions windowOptions;
    windowOptions.frames = options.frames.value_or(0);
    windowOptions.screenshot = options.screenshot;
    return Platform::RunWindowed(engine, windowOptions);
}

bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int RunGame(const RunOptions& options) {
    try {
        if (!options.dataDirectory.empty()) {
            std::filesystem::create_directories(options.dataDirectory);
            Platform::AppPaths::SetDataDirectory(options.dataDirectory);
        }
        if (!options.assetsDirectory.empty()) Platform::AppPaths::SetAssetsDirectory(options.assetsDirectory);
        if (!options.headless) {
            if (DisplayAvailable()) return RunInWindow(options);
            std::cout << "no display available; running headless" << std::endl;
        }
        return RunHeadless(options);
    } catch (const Platform::LoadError& e) {
        std::cerr << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << std::endl;
        return 1;
    }
}
