#pragma once
// Running the game from the command line: the run options, the headless frame loop and the
// windowed front end.

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

struct RunOptions {
    bool headless = false;
    std::optional<std::int64_t> frames;  // unset: until the app quits, at most DEFAULT_FRAMES
    std::uint64_t seed = 0x5eed5eedULL;
    std::string dataDirectory;    // empty: the user's data folder
    std::string assetsDirectory;  // empty: ZH_ASSETS_DIR or the built-in assets folder
    std::string scene;            // empty: the build list's first scene
    bool autoplay = false;
    bool windowedAutoplay = false;  // the window and the bot together
    // Autoplay: levels the bot wins before it quits; unset: every level of the build once, so
    // that the run wraps to the first level before it ends.
    std::optional<int> autoplayLevels;
    std::string screenshot;        // windowed: PNG of the last frame, then quit
    bool mute = false;             // windowed: open no sound output
    std::string quality = "auto";  // windowed: "auto", "high" or "low" (render_quality.hpp)
    bool verbose = false;          // the log's debug channel (the loader's progress steps) on

    // A headless run without --frames stops after this many frames (10 s of game time).
    static constexpr std::int64_t DEFAULT_FRAMES = 600;
    // A headless autoplay run without --frames ends when the bot is done, or at the latest after
    // this many frames (30 minutes of game time), so that a bot that cannot get on still ends.
    static constexpr std::int64_t AUTOPLAY_FRAME_CAP = std::int64_t{60} * 60 * 30;
};

// Adds --headless, --frames, --seed, --data-dir, --assets-dir, --scene, --autoplay,
// --windowed-autoplay, --autoplay-levels, --screenshot, --mute, --quality and --verbose. Numeric
// options refuse values outside their type and range. The help's footer lists the controls (the
// same table as the README's "Controls").
void AddRunOptions(CLI::App& app, RunOptions& options);

// Runs the game. Returns the process exit code: 0 on success, 2 for bad data (the LoadError
// message goes to stderr), 1 for any other failure, including --screenshot without a window
// (headless, or no display).
//
// Every run ends with the app's quit notification (the framework saves the game then): when the
// frames are run, when the app asks to quit, on SIGINT or SIGTERM (the run stops after the
// current frame), and before an error from a frame is reported.
int RunGame(const RunOptions& options);
