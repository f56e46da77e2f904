// Synthetic input through the real window: SDL events pushed into the event queue (as the OS
// would deliver them) press the consent popup's button on a first start and drag the on-screen
// joystick in the first level, and the leader walks the way the stick points.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/actors/player_character.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/button.hpp"
#include "platform/window/run_windowed.hpp"
#include "tests/app/windowed_screens/png_checks.hpp"

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

void PushMouse(Uint32 type, float x, float y) {
    SDL_Event event {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<Sint32>(x);
        event.motion.y = static_cast<Sint32>(y);
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(x);
        event.button.y = static_cast<Sint32>(y);
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A point in screen units (origin bottom-left) as window points (origin top-left).
Platform::Vector2 ToWindow(Platform::Vector2 screen) {
    const Platform::Vector2 size = Platform::Input::screenSize();
    return {screen.x / size.x * kWindowWidth, (1.0f - screen.y / size.y) * kWindowHeight};
}

const Platform::Button* ShownButton() {
    for (const Platform::Button* button : Platform::FindObjectsOfType<Platform::Button>()) {
        if (button->IsShown() && button->interactable) return button;
    }
    return nullptr;
}

TEST(WindowedInput, PushedEventsAcceptConsentAndDragTheJoystickToWalk) {
    const std::filesystem::path data = std::filesystem::path(ZH_OUTPUT_DIR) / "data_input";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::AppPaths::SetDataDirectory(data);
    Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");
    Platform::Random::InitState(7);

    Platform::EngineOptions engineOptions;
    engineOptions.windowed = true;
    engineOptions.frameDuration = 1.0 / 60.0;  // game time by frames: the loader's pauses are frame counts
    Platform::Engine engine(engineOptions);
    engine.LoadSceneImmediately(0);

    enum class Step { WaitPopup, Release, WaitLevel, Drag, Hold, Done };
    Step step = Step::WaitPopup;
    std::int64_t stepFrame = 0;
    bool pressedConsent = false;
    int levelIndex = -1;
    Platform::Vector3 start {};
    Platform::Vector3 end {};
    Platform::Vector2 grab {};

    Platform::WindowedRunOptions options;
    options.window.title = "windowed input test";
    options.window.width = kWindowWidth;
    options.window.height = kWindowHeight;
    options.window.vsync = false;
    options.window.highDpi = false;
    options.window.allowOffscreen = true;
    options.mute = true;
    options.frames = 60 * 60;  // a minute of game time at most
    options.screenshot = std::filesystem::path(ZH_OUTPUT_DIR) / "input_level.png";
    options.beforeFrame = [&](Platform::Engine& running, std::int64_t frame) {
        const auto* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
        switch (step) {
            case Step::WaitPopup:
                if (const Platform::Button* button = ShownButton();
                    button != nullptr && Platform::SceneManager::GetActiveScene().buildIndex == 0) {
                    const Platform::Vector2 at = ToWindow(button->ScreenRectangle().center());
                    PushMouse(SDL_MOUSEMOTION, at.x, at.y);
                    PushMouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
                    grab = at;
                    step = Step::Release;
                }
                break;
            case Step::Release:
                PushMouse(SDL_MOUSEBUTTONUP, grab.x, grab.y);
                pressedConsent = true;
                step = Step::WaitLevel;
                stepFrame = frame;
                break;
            case Step::WaitLevel:
                if (player != nullptr && Platform::SceneManager::GetActiveScene().buildIndex >= 1) {
                    if (levelIndex < 0) {
                        levelIndex = Platform::SceneManager::GetActiveScene().buildIndex;
                        stepFrame = frame;
                    }
                    // Let the level settle (carried zombies spawn, the camera lands).
                    if (frame - stepFrame >= 30) {
                        start = player->transform().position();
                        grab = {kWindowWidth * 0.5f, kWindowHeight * 0.82f};  // the lower screen: the stick's area
                        PushMouse(SDL_MOUSEMOTION, grab.x, grab.y);
                        PushMouse(SDL_MOUSEBUTTONDOWN, grab.x, grab.y);
                        step = Step::Drag;
                        stepFrame = frame;
                    }
                }
                break;
            case Step::Drag: {
                // Up the screen in ten moves, past the stick's full deflection.
                const auto moved = static_cast<float>(frame - stepFrame);
                PushMouse(SDL_MOUSEMOTION, grab.x, grab.y - 15.0f * moved);
                if (moved >= 10.0f) {
                    step = Step::Hold;
                    stepFrame = frame;
                }
                break;
            }
            case Step::Hold:
                if (frame - stepFrame >= 60) {
                    if (player != nullptr) end = player->transform().position();
                    PushMouse(SDL_MOUSEBUTTONUP, grab.x, grab.y - 150.0f);
                    step = Step::Done;
                    stepFrame = frame;
                }
                break;
            case Step::Done:
                if (frame - stepFrame >= 5) running.Quit();
                break;
        }
    };

    const int code = Platform::RunWindowed(engine, options);
    if (code == 1 && step == Step::WaitPopup && !std::filesystem::exists(options.screenshot)) {
        GTEST_SKIP() << "no window could open here";
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pressedConsent) << "the consent popup's button never showed";
    ASSERT_GE(levelIndex, 1) << "pressing the button did not lead to a level";
    ASSERT_EQ(step, Step::Done) << "the run ended before the drag was done";
    // Screen up is world forward (+z) under the game's camera; a second of full deflection walks
    // the leader several units (baseMoveSpeed is 6).
    EXPECT_GT(end.z - start.z, 2.0f) << "from z " << start.z << " to " << end.z;
    EXPECT_LT(std::abs(end.x - start.x), 0.5f * (end.z - start.z)) << "walked mostly straight";
}

} // namespace
