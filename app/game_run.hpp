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
    std::optional<std::int64_t> frames;  // unset: until the app quits, at most kDefaultFrames
    std::uint64_t seed = 0x5eed5eedULL;
    std::string dataDirectory;    // empty: the user's data folder
    std::string assetsDirectory;  // empty: ZH_ASSETS_DIR or the built-in assets folder
    std::string scene;            // empty: the build list's first scene
    bool autoplay = false;
    bool windowedAutoplay = false;  // the window and the bot together
    std::string screenshot;         // windowed: PNG of the last frame, then quit

    // A headless run without --frames stops after this many frames (10 s of game time).
    static constexpr std::int64_t kDefaultFrames = 600;
};

// Adds --headless, --frames, --seed, --data-dir, --assets-dir, --scene, --autoplay,
// --windowed-autoplay and --screenshot.
void AddRunOptions(CLI::App& app, RunOptions& options);

// Runs the game. Returns the process exit code: 0 on success, 2 for bad data (the LoadError
// message goes to stderr), 1 for any other failure.
int RunGame(const RunOptions& options);
