/*
 * Turns the command line's run options into one run of the game, in a window or headless, and into
 * an exit status. RunGame sets the log channel and the folders before an engine exists, then picks
 * the front end. Both front ends build an engine, install the signal handlers, add the shared
 * systems, and then load the first scene and run frames inside a guard that sends the quit
 * notification when something throws. A stop signal travels only through the `stopSignal` flag,
 * which a system reads at the end of a frame and turns into a quit request.
 */
#include "app/game_run.hpp"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include "app/exit_status.hpp"
#include "app/number_option.hpp"
#include "game/shell/autoplay_bot.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_settings.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "platform/window/run_windowed.hpp"

const char* ControlsHelp() {
    return "Controls (in the window):\n"
           "  Move             drag a finger, hold the left mouse button and drag, or WASD / arrow keys\n"
           "  Strike           lift the finger (or release the mouse button), or press Space\n"
           "  Pause            the pause button at the top left, Escape, or a phone's Back key\n"
           "  Debug panel      ` (backquote), or tap with three fingers at once\n"
           "  Frame stats      F3";
}

// The parser keeps references to the fields of `options`, so that object must outlive the parse.
void AddRunOptions(CLI::App& app, RunOptions& options) {
    app.footer(ControlsHelp());
    app.add_flag("--headless", options.headless, "Run without a window, at a fixed 1/60 s frame");
    // 0 is accepted: a headless run then loads the first scene, steps no frame and still sends the
    // quit notification.
    app.add_option("--frames", options.frames,
                   "Number of frames to run (default: until the app quits, at most " +
                       std::to_string(RunOptions::DEFAULT_FRAMES) + " headless, " +
                       std::to_string(RunOptions::AUTOPLAY_FRAME_CAP) + " with the bot)")
        ->type_name("FRAMES")
        ->transform(NumberIn<std::int64_t>(0, std::numeric_limits<std::int64_t>::max()));
    app.add_option("--seed", options.seed, "Seed of the shared random source")
        ->type_name("SEED")
        ->transform(NumberIn<std::uint64_t>());
    app.add_option("--data-dir", options.dataDirectory,
                   "Folder for preferences and analytics (created if missing)");
    // Unlike the data folder, which RunGame creates, this one must already exist, or parsing ends
    // with a usage error.
    app.add_option("--assets-dir", options.assetsDirectory, "Folder holding scenes, templates and settings")
        ->check(CLI::ExistingDirectory);
    app.add_option("--scene", options.scene, "Start in this scene instead of the build list's first");
    app.add_flag(
        "--autoplay", options.autoplay,
        "Let the built-in bot play: it accepts consent, plays the levels and quits once it has won them");
    app.add_flag("--windowed-autoplay", options.windowedAutoplay, "Open the window and let the bot play");
    app.add_option("--autoplay-levels", options.autoplayLevels,
                   "Autoplay: levels to win before quitting (default: every level of the build once)")
        ->transform(NumberIn(1, 1000));
    app.add_option("--screenshot", options.screenshot,
                   "Windowed: write the last frame to this PNG file and quit (with --frames)");
    app.add_flag("--mute", options.mute, "Windowed: play without sound (headless runs are always silent)");
    app.add_option("--quality", options.quality,
                   "Windowed: looks against speed: auto (low on a software renderer, else high), high or low")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"auto", "high", "low"}));
    app.add_flag("--verbose", options.verbose,
                 "Also log the developer's progress lines (the loader's steps)");
}

namespace {

// SIGINT and SIGTERM end the run after the current frame, through the app's normal quit (which
// saves the game), instead of killing it mid-frame.
volatile std::sig_atomic_t stopSignal = 0;

// A handler can interrupt the program at an arbitrary point, so it only stores the number. That
// number is not 0 (SIGINT is 2, for example), so it doubles as the flag.
extern "C" void RequestStop(int signal) { stopSignal = signal; }

class StopSignals {
public:
    // The flag is cleared before the handlers go in: a signal kept from an earlier run cannot end
    // this one, and a new one is not wiped out.
    StopSignals() {
        stopSignal = 0;
        _previousInt = std::signal(SIGINT, &RequestStop);
        _previousTerm = std::signal(SIGTERM, &RequestStop);
    }
    ~StopSignals() {
        std::signal(SIGINT, _previousInt);
        std::signal(SIGTERM, _previousTerm);
    }
    // Not copyable, because a copy's destructor would put the earlier handlers back while the run
    // is still going.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    using Handler = void (*)(int);
    Handler _previousInt;
    Handler _previousTerm;
};

// Turns a received stop signal into the engine's quit request (checked after every frame, in
// both front ends).
class QuitOnSignal final : public Platform::EngineSystem {
public:
    explicit QuitOnSignal(Platform::Engine& engine) : _engine(engine) {}
    // A signal that arrives while the first scene loads waits until the end of the first frame,
    // since nothing acts on the flag before then.
    void OnFrameEnd() override {
        if (stopSignal != 0) _engine.Quit();
    }

private:
    Platform::Engine& _engine;
};

bool AutoplayWanted(const RunOptions& options) { return options.autoplay || options.windowedAutoplay; }

// Returns null when neither autoplay flag is set; the front ends use that to skip the summary, and
// the headless one also to choose its frame limit.
Game::AutoplayBot* AddAutoplay(Platform::Engine& engine, const RunOptions& options) {
    if (!AutoplayWanted(options)) return nullptr;
    Game::AutoplayOptions botOptions;
    // The option's range starts at 1, so 0 is free to tell the bot that no count was given.
    botOptions.levelsToWin = options.autoplayLevels.value_or(0);
    // Gives the bot a seed that differs from the engine's yet follows from it, so the same
    // `--seed` repeats both. The default 0x5eed5eed becomes 0x5e5d25ea.
    botOptions.seed = options.seed ^ 0xb07b07ULL;
    return &engine.AddSystem<Game::AutoplayBot>(botOptions);
}

// The engine's systems, in the order their hooks run in every frame. The windowed front end adds
// rendering and sound behind these.
Game::AutoplayBot* AddSystems(Platform::Engine& engine, const RunOptions& options) {
    engine.AddSystem<QuitOnSignal>(engine);
    Game::AutoplayBot* bot = AddAutoplay(engine, options);
    engine.ListSystem<Platform::PhysicsSystem>();
    engine.ListSystem<Platform::TweenSystem>();
    return bot;
}

void LoadFirstScene(Platform::Engine& engine, const RunOptions& options) {
    // The physics settings belong to the whole project: read them first, so that a bad file
    // stops the run at its start rather than when the first level needs them.
    Platform::PhysicsSettings::Current();
    if (!options.scene.empty()) {
        engine.LoadSceneImmediately(options.scene);
    } else {
        // An empty list is reported as a LoadError, like other bad data, so that RunGame answers
        // with status 2 instead of asking for a scene 0 that does not exist.
        const auto list = Platform::BuildList::Load(Platform::BuildList::DefaultPath());
        if (list.scenes.empty()) {
            throw Platform::LoadError(Platform::BuildList::DefaultPath().string(), "", "", "scenes",
                                      "the build list names no scene to start with");
        }
        engine.LoadSceneImmediately(0);
    }
}

// Runs `body`; when it fails, the components still get the quit notification (so the game is
// saved as it stood) before the error is reported.
template <typename Body>
auto QuitEvenOnError(Platform::Engine& engine, Body body) {
    // The bare `throw` comes after the inner handler has ended, so it passes on the error of
    // `body` and not the one from quitting. Its type is kept, which RunGame needs to tell bad data
    // from other failures.
    try {
        return body();
    } catch (...) {
        try {
            engine.SendApplicationQuit();
        } catch (const std::exception& e) {
            std::cerr << "error while quitting: " << e.what() << std::endl;
        }
        throw;
    }
}

int RunHeadless(const RunOptions& options) {
    Platform::EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    engineOptions.frameDuration = 1.0 / 60.0;
    Platform::Engine engine(engineOptions);
    // Lives until the function returns, so a SIGINT or SIGTERM during the quit notification below
    // only sets the flag and does not cut the save short.
    const StopSignals signals;
    Game::AutoplayBot* bot = AddSystems(engine, options);

    // An explicit `--frames` wins over both limits. Without it the limit is 108000 frames with the
    // bot (60 * 60 * 30) and 600 without.
    const std::int64_t frames =
        options.frames.value_or(bot != nullptr ? RunOptions::AUTOPLAY_FRAME_CAP : RunOptions::DEFAULT_FRAMES);
    std::int64_t ran = 0;
    QuitEvenOnError(engine, [&] {
        LoadFirstScene(engine, options);
        while (ran < frames && !engine.quitRequested()) {
            engine.Step();
            ++ran;
        }
        return 0;
    });
    // Covers the normal end of the loop. A failed load or frame has had its notification from the
    // guard and does not get here.
    engine.SendApplicationQuit();

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", Platform::Time::timeAsDouble());
    std::cout << "headless run: " << ran << " frames, " << seconds << " s game time, scene \""
              << Platform::SceneManager::GetActiveScene().name << "\"" << std::endl;
    if (bot != nullptr) std::cout << bot->Summary() << std::endl;
    if (stopSignal != 0) std::cout << "stopped by signal " << static_cast<int>(stopSignal) << std::endl;
    return 0;
}

int RunInWindow(const RunOptions& options) {
    Platform::EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    engineOptions.realClock = true;
    engineOptions.windowed = true;
    Platform::Engine engine(engineOptions);
    const StopSignals signals;
    Game::AutoplayBot* bot = AddSystems(engine, options);

    Platform::WindowedRunOptions windowOptions;
    // The headless limits do not apply in a window: without `--frames`, 0 is passed on instead of
    // DEFAULT_FRAMES or AUTOPLAY_FRAME_CAP.
    windowOptions.frames = options.frames.value_or(0);
    windowOptions.screenshot = options.screenshot;
    windowOptions.mute = options.mute;
    windowOptions.window.quality = Platform::ParseQuality(options.quality).value_or(Platform::Quality::Auto);
    // RunWindowed sends the quit notification when its loop ends; a frame that fails skips it,
    // so the guard sends it then (a second notification is ignored by the engine).
    const int code = QuitEvenOnError(engine, [&] {
        LoadFirstScene(engine, options);
        return Platform::RunWindowed(engine, windowOptions);
    });
    if (bot != nullptr) std::cout << bot->Summary() << std::endl;
    return code;
}

bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#else
    // A variable that is set but empty counts as no display, the same as one that is not set.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

}  // namespace

int RunGame(const RunOptions& options) {
    Platform::Log::SetDebugChannel(options.verbose);
    try {
        if (!options.dataDirectory.empty()) {
            // An existing folder is fine here; one that cannot be created throws, which ends the
            // run with status 1.
            std::filesystem::create_directories(options.dataDirectory);
            Platform::AppPaths::SetDataDirectory(options.dataDirectory);
        }
        if (!options.assetsDirectory.empty()) Platform::AppPaths::SetAssetsDirectory(options.assetsDirectory);
        if (!options.screenshot.empty() && (options.headless || !DisplayAvailable())) {
            // A screenshot needs a window: saying so beats a run that writes no file and succeeds.
            std::cerr
                << "error: --screenshot needs a window: run with a display (DISPLAY or WAYLAND_DISPLAY set, "
                   "e.g. under xvfb-run) and without --headless"
                << std::endl;
            return ExitStatus::FAILURE;
        }
        // `--headless` wins over `--windowed-autoplay`. Without a display the run falls back to
        // headless and keeps the bot, because AutoplayWanted accepts either autoplay flag.
        if (!options.headless) {
            if (DisplayAvailable()) return RunInWindow(options);
            std::cout << "no display available; running headless" << std::endl;
        }
        return RunHeadless(options);
    } catch (const Platform::LoadError& e) {
        // Handlers are tried in order, so a LoadError ends here with status 2 before the general
        // handler below can make it a 1.
        std::cerr << e.what() << std::endl;
        return ExitStatus::BAD_INPUT;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << std::endl;
        return ExitStatus::FAILURE;
    }
}
