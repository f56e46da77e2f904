// The real game in a window, three times: the loading screen, the consent popup of a first start,
// and a level, each ending in a screenshot that is then looked at where things must be.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/windowed_screens/png_checks.hpp"

extern char** environ;

namespace {

using namespace Screens;

std::filesystem::path Output(const std::string& name) { return std::filesystem::path(ZH_OUTPUT_DIR) / name; }

// Runs the game with `arguments` (no shell) and returns its exit code.
int RunGame(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZH_GAME_EXE);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, ZH_GAME_EXE, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game into a screenshot with a fresh data folder; returns the image.
Png Shoot(const std::string& name, const std::string& scene, int frames) {
    const std::filesystem::path data = Output("data_" + name);
    const std::filesystem::path shot = Output(name + ".png");
    std::filesystem::remove_all(data);
    std::filesystem::remove(shot);
    const int code = RunGame({"--scene", scene, "--frames", std::to_string(frames), "--screenshot",
                              shot.string(), "--data-dir", data.string(), "--mute"});
    EXPECT_EQ(code, 0) << "the game failed drawing " << name;
    Png image = LoadPng(shot);
    EXPECT_GT(image.width, 0) << "no screenshot at " << shot;
    return image;
}

// The build list's scenes, in order (the file allows comments; names are plain strings).
std::vector<std::string> BuildList() {
    std::ifstream file(std::filesystem::path(ZH_SOURCE_DIR) / "assets" / "build_list.json");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> scenes;
    const std::size_t key = all.find("\"scenes\"");
    if (key == std::string::npos) return scenes;
    const std::size_t open = all.find('[', key);
    const std::size_t close = all.find(']', open);
    const std::string list = all.substr(open, close - open);
    const std::regex name("\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it) {
        scenes.push_back((*it)[1]);
    }
    return scenes;
}

bool Bright(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool Greenish(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool Bluish(const Rgb& c) { return c.b > c.r + 60 && c.b > 150; }

TEST(WindowedScreens, TheLoadingScreenShowsItsTitleBarAndPercentage) {
    const std::vector<std::string> scenes = BuildList();
    ASSERT_FALSE(scenes.empty());
    const Png image = Shoot("loading", scenes[0], 20);
    if (image.width == 0) return;
    EXPECT_GT(DistinctColours(image), 30);
    const Rgb backdrop = DominantColour(image, 0.0, 0.0, 1.0, 1.0);
    // Title across the upper third, in the game's green; the loading bar and its text lower down.
    EXPECT_GT(ShareWhere(image, 0.1, 0.25, 0.9, 0.4, Greenish), 0.03) << "no title";
    EXPECT_GT(ShareDifferent(image, 0.15, 0.68, 0.85, 0.72, backdrop, 12), 0.3) << "no loading bar";
    EXPECT_GT(ShareWhere(image, 0.35, 0.6, 0.65, 0.68, Bright), 0.01) << "no percentage";
}

TEST(WindowedScreens, AFirstStartShowsTheConsentPopupWithItsTextsLinksAndButton) {
    const std::vector<std::string> scenes = BuildList();
    ASSERT_FALSE(scenes.empty());
    // Long enough (in real time, at any frame rate) for the loader to reach its consent gate.
    const Png image = Shoot("consent", scenes[0], 1500);
    if (image.width == 0) return;
    EXPECT_GT(DistinctColours(image), 30);
    // The continue button, a green block in the lower part of the popup.
    EXPECT_GT(ShareWhere(image, 0.15, 0.6, 0.85, 0.85, Greenish), 0.1) << "no continue button";
    // Texts in the upper half, light on the dark panel.
    EXPECT_GT(ShareWhere(image, 0.05, 0.2, 0.95, 0.5, [](const Rgb& c) { return c.r > 170 && c.g > 170; }),
              0.02)
        << "no consent text";
    // Links in blue between the texts and the button.
    EXPECT_GT(ShareWhere(image, 0.1, 0.5, 0.9, 0.7, Bluish), 0.005) << "no links";
}

TEST(WindowedScreens, ALevelShowsTheHudTheLeaderAndTheWorld) {
    const std::vector<std::string> scenes = BuildList();
    if (scenes.size() < 2) GTEST_SKIP() << "the build list has no level yet";
    const Png image = Shoot("level", scenes[1], 240);
    if (image.width == 0) return;
    EXPECT_GT(DistinctColours(image), 150) << "a lit, shaded world has many colours";
    // The floor is what most of the middle of the screen shows.
    const Rgb floor = DominantColour(image, 0.05, 0.3, 0.95, 0.7);
    // HUD: the kill text at the top, the ability bars at the bottom.
    EXPECT_GT(ShareWhere(image, 0.25, 0.02, 0.75, 0.07, Bright), 0.02) << "no kill text";
    EXPECT_GT(ShareWhere(image, 0.15, 0.945, 0.85, 0.965, Bluish), 0.2) << "no ability bars";
    EXPECT_GT(ShareDifferent(image, 0.25, 0.11, 0.75, 0.13, floor, 40), 0.3) << "no rage bar";
    // The leader stands where the camera looks: the middle of the screen is not all floor.
    EXPECT_GT(ShareDifferent(image, 0.4, 0.38, 0.6, 0.56, floor, 60), 0.05)
        << "no leader at the centre; floor " << Describe(floor);
}

}  // namespace
