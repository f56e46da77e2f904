// Synthetic input through the real window: SDL events pushed into the event queue (as the OS
// would deliver them) press the consent popup's button on a first start and drag the on-screen
// joystick in the first level, and the leader walks the way the stick points; Escape pauses and a
// click opens the settings.

#include "platform/input/input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "game/level/hud_guidance.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/pause_menu.hpp"
#include "game/level/ui.hpp"
#include "game/shell/gdpr_popup.hpp"
#include "game/shell/settings_menu.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/screen_arrow.hpp"
#include "platform/ui/slider.hpp"
#include "platform/window/debug_panel.hpp"
#include "platform/window/run_windowed.hpp"
#include "tests/app/windowed_screens/png_checks.hpp"

namespace {

// Drives the game through its real window loop and checks what comes out, both in the scene and in
// the saved screenshot. A test sets up an engine on an emptied data folder and hands RunWindowed a
// callback that runs before each frame. The callback looks scene objects up afresh, pushes SDL
// events or calls the game directly, and moves a small step counter on. Results are copied into
// locals captured by reference, because the scene's objects cannot be relied on once the run is
// over. The assertions follow after the loop returns, starting with the exit code, then the
// recorded values, then colour shares in the PNG.
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 960;

// Coordinates are window points with the origin at the top left, and the casts drop the fraction,
// so 787.2 becomes 787. Zeroing the event first leaves the fields not set here at 0. SDL_PushEvent
// returns 1 only when the event was queued, so an event dropped by a filter fails the check too.
// ASSERT_EQ returns from this helper alone; the calling script runs on.
void PushMouse(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<Sint32>(x);
        event.motion.y = static_cast<Sint32>(y);
        // Motion always reports the left button as held, so the same helper serves for drags as
        // well as for the move that precedes a press.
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
    // Scales each axis by its share of the screen and flips y. On a 1080 x 1920 screen the point
    // (540, 480) gives x = 0.5 * 540 = 270 and y = (1 - 0.25) * 960 = 720.
    return {screen.x / size.x * WINDOW_WIDTH, (1.0f - screen.y / size.y) * WINDOW_HEIGHT};
}

// Takes the first button that is both shown and interactable, in the order the search returns
// them, and null when there is none. The caller adds its own scene check, since this looks at no
// scene index.
const Platform::Button* ShownButton() {
    for (const Platform::Button* button : Platform::FindObjectsOfType<Platform::Button>()) {
        if (button->IsShown() && button->interactable) return button;
    }
    return nullptr;
}

// Runs a state machine with one step per frame at most: press the consent button, release it, wait
// for a level, drag the stick, hold it, then quit. The step reached at the end tells the
// assertions how far the run got.
TEST(WindowedInput, PushedEventsAcceptConsentAndDragTheJoystickToWalk) {
    const std::filesystem::path data = std::filesystem::path(ZH_OUTPUT_DIR) / "data_input";
    // Leftover data from an earlier run would make this no longer a first start, and the consent
    // popup is what the first step waits for. The folder is emptied and set before the engine
    // loads its first scene.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::AppPaths::SetDataDirectory(data);
    Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");

    Platform::EngineOptions engineOptions;
    engineOptions.windowed = true;
    engineOptions.frameDuration = 1.0 / 60.0;  // game time by frames: the loader's pauses are frame counts
    engineOptions.seed = 7;
    Platform::Engine engine(engineOptions);
    engine.ListSystem<Platform::PhysicsSystem>();
    engine.ListSystem<Platform::TweenSystem>();
    engine.LoadSceneImmediately(0);

    enum class Step { WaitPopup, Release, WaitLevel, Drag, Hold, Done };
    Step step = Step::WaitPopup;
    std::int64_t stepFrame = 0;
    bool pressedConsent = false;
    // -1 means no level has been seen yet; the level scenes tested for here have build index 1 or
    // higher.
    int levelIndex = -1;
    Platform::Vector3 start{};
    Platform::Vector3 end{};
    Platform::Vector2 grab{};

    Platform::WindowedRunOptions options;
    options.window.title = "windowed input test";
    options.window.width = WINDOW_WIDTH;
    options.window.height = WINDOW_HEIGHT;
    options.window.vsync = false;
    options.window.highDpi = false;
    // Without this the window refuses to open on SDL's offscreen or dummy driver unless
    // SDL_VIDEODRIVER names it, and a machine without a display could not run the test.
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
                    // The release waits for the next callback, so the button is held across a
                    // frame. The position is kept in grab so that it comes up exactly where it
                    // went down.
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
                        // Restarts the count at the first frame that has both a level and a
                        // leader. Otherwise the loading time since the release would count toward
                        // the 30 settling frames.
                        stepFrame = frame;
                    }
                    // Let the level settle (carried zombies spawn, the camera lands).
                    if (frame - stepFrame >= 30) {
                        start = player->transform().position();
                        // This is (270, 787.2) in window points, measured from the top, so 0.82
                        // lies well down the screen.
                        grab = {WINDOW_WIDTH * 0.5f,
                                WINDOW_HEIGHT * 0.82f};  // the lower screen: the stick's area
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
                // The offset grows by 15 points a frame: the first drag frame moves to 772.2, and
                // the tenth to 637.2, which is 150 points above the grab. The release in the hold
                // step uses that same 150.
                PushMouse(SDL_MOUSEMOTION, grab.x, grab.y - 15.0f * moved);
                if (moved >= 10.0f) {
                    step = Step::Hold;
                    stepFrame = frame;
                }
                break;
            }
            case Step::Hold:
                // No motion is pushed while holding, so the stick has to keep its deflection by
                // itself. Sixty frames of 1/60 s make one second of walking.
                if (frame - stepFrame >= 60) {
                    // Read before the release is pushed, while the stick is still deflected. If
                    // the leader is gone, end stays at zero.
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
    // All three signs together mean that the run ended before its first step and drew nothing,
    // which is taken as no window. An exit code of 1 after any progress still counts as a failure
    // below.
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
    // The sideways limit grows with the distance walked: 6 units forward allow less than 3 units
    // to either side.
    EXPECT_LT(std::abs(end.x - start.x), 0.5f * (end.z - start.z)) << "walked mostly straight";
}

// One scripted session in the real window, starting in build-list scene `scene` with a fresh
// data folder: `script` runs before every frame and returns false when it is done.
struct Session {
    // Stays -1 until RunWindowed has returned its exit code.
    int code = -1;
    std::filesystem::path screenshot;
};

// The name picks both the data folder and the screenshot file, so sessions need different names to
// keep their saves and pictures apart. The engine lives only inside this call: whatever a test
// wants to check afterwards must be copied out by the script, not kept as a pointer to a scene
// object.
Session RunScript(int scene, const std::string& name,
                  const std::function<bool(Platform::Engine&, std::int64_t)>& script) {
    const std::filesystem::path data = std::filesystem::path(ZH_OUTPUT_DIR) / ("data_" + name);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::AppPaths::SetDataDirectory(data);
    Platform::AppPaths::SetAssetsDirectory(std::filesystem::path(ZH_SOURCE_DIR) / "assets");

    Platform::EngineOptions engineOptions;
    engineOptions.windowed = true;
    engineOptions.seed = 11;
    Platform::Engine engine(engineOptions);
    engine.ListSystem<Platform::PhysicsSystem>();
    engine.ListSystem<Platform::TweenSystem>();
    engine.LoadSceneImmediately(scene);

    Platform::WindowedRunOptions options;
    options.window.title = "windowed screens test";
    options.window.width = WINDOW_WIDTH;
    options.window.height = WINDOW_HEIGHT;
    options.window.vsync = false;
    options.window.highDpi = false;
    options.window.allowOffscreen = true;
    options.mute = true;
    // A backstop of 1800 frames for a script that keeps returning true. The frame limits the
    // scripts set for themselves are lower, the longest being 60 * 12 = 720.
    options.frames = 60 * 30;
    options.screenshot = std::filesystem::path(ZH_OUTPUT_DIR) / (name + ".png");
    // Callers read a missing screenshot as a sign that no window opened, so a picture left by an
    // earlier run must not be there to mislead them.
    std::filesystem::remove(options.screenshot);
    options.beforeFrame = [&](Platform::Engine& running, std::int64_t frame) {
        if (!script(running, frame)) running.Quit();
    };
    Session session;
    session.code = Platform::RunWindowed(engine, options);
    session.screenshot = options.screenshot;
    return session;
}

// Looked up on every call because a scene change replaces the UI; null while no scene with one is
// loaded, which the scripts check for.
Game::UI* SceneUi() { return Platform::FindObjectOfType<Game::UI>(); }

// Uses two sessions, because the first must end with the win screen still up for its screenshot,
// while the second has to click that screen away.
TEST(WindowedInput, TheWinScreensSliderDragsAndItsButtonLeadsOn) {
    // Win the first level, drag the consume slider all the way right and stop there (screenshot).
    int step = 0;
    std::int64_t at = 0;
    float dragged = -1.0f;
    float maximum = -1.0f;
    Platform::Vector2 from{};
    Platform::Vector2 to{};
    const Session win = RunScript(1, "win_screen", [&](Platform::Engine&, std::int64_t frame) {
        Game::LevelController* level = Platform::FindObjectOfType<Game::LevelController>();
        Game::UI* ui = SceneUi();
        // Gives loading 120 frames. After that the session ends with step still 0, and the step
        // check below reports it.
        if (level == nullptr || ui == nullptr) return frame < 120;
        Platform::Slider* slider = ui->consumeSlider.Get();
        switch (step) {
            case 0:  // let the placed zombies join, then win
                if (frame < 60) return true;
                // Two extra zombies guarantee something to consume: the slider's maximum is
                // expected to be at least 2 later on.
                level->SpawnZombieNearPlayer();
                level->SpawnZombieNearPlayer();
                level->WinLevel();
                step = 1;
                at = frame;
                return true;
            case 1:
                // Waits at least 20 frames after the win and at most 120 for the slider to show.
                // Giving up leaves step at 1, which fails the check for 3.
                if (frame - at < 20 || slider == nullptr || !slider->IsShown()) return frame - at < 120;
                maximum = slider->maxValue();
                // The drag starts 10 units inside the left edge and ends 2 units inside the right
                // one, so that both ends stay within the slider's rectangle.
                from =
                    ToWindow({slider->ScreenRectangle().min.x + 10.0f, slider->ScreenRectangle().center().y});
                to = ToWindow({slider->ScreenRectangle().max.x - 2.0f, slider->ScreenRectangle().center().y});
                PushMouse(SDL_MOUSEMOTION, from.x, from.y);
                PushMouse(SDL_MOUSEBUTTONDOWN, from.x, from.y);
                step = 2;
                at = frame;
                return true;
            case 2: {
                // Runs from 0.125 on the first frame after the press to 1 on the eighth; the clamp
                // keeps the pointer from passing the end point.
                const float t = std::min(static_cast<float>(frame - at) / 8.0f, 1.0f);
                PushMouse(SDL_MOUSEMOTION, from.x + (to.x - from.x) * t, from.y);
                if (t >= 1.0f) {
                    // Queued after the final motion of the same frame, so the slider receives its
                    // end position before the finger lifts.
                    PushMouse(SDL_MOUSEBUTTONUP, to.x, to.y);
                    step = 3;
                    at = frame;
                }
                return true;
            }
            default:
                if (frame - at < 10) return true;
                // Read ten frames after the release, so this is the value that lasted. A slider
                // that has vanished gives -1, which cannot equal the maximum.
                dragged = slider != nullptr ? slider->Value() : -1.0f;
                return false;
        }
    });
    if (win.code == 1 && !std::filesystem::exists(win.screenshot))
        GTEST_SKIP() << "no window could open here";
    ASSERT_EQ(win.code, 0);
    ASSERT_EQ(step, 3) << "the win screen's slider never showed";
    EXPECT_GE(maximum, 2.0f) << "the spawned zombies are there to consume";
    EXPECT_FLOAT_EQ(dragged, maximum) << "dragged to the right end";
    const Screens::Png image = Screens::LoadPng(win.screenshot);
    ASSERT_GT(image.width, 0);
    // The next-level button, green, below the slider.
    const double buttonY = 1.0 - 0.36;
    // A pixel counts as green when its green exceeds both red and blue by more than 40. Asking for
    // only half the band leaves room for the button's label.
    EXPECT_GT(Screens::ShareWhere(image, 0.3, buttonY - 0.02, 0.7, buttonY + 0.02,
                                  [](const Screens::Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }),
              0.5);

    // Press the button: the next level loads.
    int reached = -1;
    bool pressed = false;
    const Session next = RunScript(1, "win_next", [&](Platform::Engine&, std::int64_t frame) {
        Game::LevelController* level = Platform::FindObjectOfType<Game::LevelController>();
        Game::UI* ui = SceneUi();
        const int index = Platform::SceneManager::GetActiveScene().buildIndex;
        // Tested before the level and UI lookups, because the scene that follows may have neither
        // yet. The first index other than 1 is what gets recorded.
        if (index != 1) {
            reached = index;
            return false;
        }
        if (level == nullptr || ui == nullptr) return frame < 120;
        if (frame == 30) level->WinLevel();
        const Platform::Button* button = ui->winButton.Get();
        // The flag limits this to a single click, as the button may stay shown for some frames
        // after it. Here press and release are queued in the same frame, unlike the consent click.
        if (frame >= 50 && !pressed && button != nullptr && button->IsShown()) {
            const Platform::Vector2 centre = ToWindow(button->ScreenRectangle().center());
            PushMouse(SDL_MOUSEMOTION, centre.x, centre.y);
            PushMouse(SDL_MOUSEBUTTONDOWN, centre.x, centre.y);
            PushMouse(SDL_MOUSEBUTTONUP, centre.x, centre.y);
            pressed = true;
        }
        return frame < 600;
    });
    ASSERT_EQ(next.code, 0);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(reached, 2) << "the button leads to the next level";
}

TEST(WindowedInput, TheLossScreensButtonRestartsTheLevel) {
    // Lose the first level and stop while the loss screen shows (screenshot).
    bool shown = false;
    const Session loss = RunScript(1, "loss_screen", [&](Platform::Engine&, std::int64_t frame) {
        Game::LevelController* level = Platform::FindObjectOfType<Game::LevelController>();
        Game::UI* ui = SceneUi();
        if (level == nullptr || ui == nullptr) return frame < 120;
        if (frame == 30) level->LoseLevel();
        const Platform::Button* retry = ui->lossButton.Get();
        // Overwritten on every frame, so the value that counts comes from the last callback, right
        // where the session stops for its screenshot.
        shown = retry != nullptr && retry->IsShown();
        return frame < 50;
    });
    if (loss.code == 1 && !std::filesystem::exists(loss.screenshot))
        GTEST_SKIP() << "no window could open here";
    ASSERT_EQ(loss.code, 0);
    EXPECT_TRUE(shown);
    const Screens::Png image = Screens::LoadPng(loss.screenshot);
    ASSERT_GT(image.width, 0);
    const double buttonY = 1.0 - 0.45;
    EXPECT_GT(Screens::ShareWhere(image, 0.3, buttonY - 0.02, 0.7, buttonY + 0.02,
                                  [](const Screens::Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }),
              0.5)
        << "no retry button";

    // Press its button: the same level loads again.
    int step = 0;
    int restarted = -1;
    // A restart loads the same build index again, so the index cannot show that anything happened.
    // The scene handle can: the first one seen is remembered, and a different one means a new
    // load.
    int firstHandle = -1;
    const Session retry = RunScript(1, "loss_retry", [&](Platform::Engine&, std::int64_t frame) {
        Game::LevelController* level = Platform::FindObjectOfType<Game::LevelController>();
        Game::UI* ui = SceneUi();
        if (level == nullptr || ui == nullptr) return frame < 120;
        const int handle = Platform::SceneManager::GetActiveScene().handle;
        if (firstHandle < 0) firstHandle = handle;
        if (handle != firstHandle) {
            restarted = Platform::SceneManager::GetActiveScene().buildIndex;
            return false;
        }
        if (step == 0 && frame >= 30) {
            level->LoseLevel();
            step = 1;
        } else if (step == 1 && frame >= 60) {
            const Platform::Button* button = ui->lossButton.Get();
            // Ends the session with step still 1, so a missing button is reported by the step
            // check and not as a failed restart.
            if (button == nullptr || !button->IsShown()) return false;
            const Platform::Vector2 centre = ToWindow(button->ScreenRectangle().center());
            PushMouse(SDL_MOUSEMOTION, centre.x, centre.y);
            PushMouse(SDL_MOUSEBUTTONDOWN, centre.x, centre.y);
            PushMouse(SDL_MOUSEBUTTONUP, centre.x, centre.y);
            step = 2;
        }
        return frame < 600;
    });
    ASSERT_EQ(retry.code, 0);
    EXPECT_EQ(step, 2) << "the loss screen's button never showed";
    EXPECT_EQ(restarted, 1) << "the same level loads again";
}

// Fills in the scancode and leaves the key symbol at 0, so only code that reads scancodes
// recognises the key. The repeat count is 0 as well, which makes each key-down a fresh press.
void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(WindowedInput, TheDebugPanelListsTheGamesOptionsThroughReflectionAndRunsThem) {
    // The executable's provider (linked in here from app/) finds the options by name.
    const Platform::DebugOptionsProvider& provider = Platform::DefaultDebugOptionsProvider();
    // Checked before any window opens, so that a missing registration is named as such and does
    // not surface as an empty option list.
    ASSERT_TRUE(provider) << "no debug options provider registered";
    int spawned = -1;
    int zombiesBefore = -1;
    Game::PlayerCharacter::AbilityType equipped = Game::PlayerCharacter::AbilityType::None;
    const Session panel = RunScript(1, "debug_panel", [&](Platform::Engine&, std::int64_t frame) {
        auto* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
        if (player == nullptr) return frame < 120;
        // Nothing presses the key a second time, so the panel stays open until the session ends at
        // frame 40 and appears in the screenshot.
        if (frame == 10) PushKey(SDL_KEYDOWN, SDL_SCANCODE_GRAVE);  // opens the panel
        if (frame == 11) PushKey(SDL_KEYUP, SDL_SCANCODE_GRAVE);
        if (frame == 20) {
            // A second panel object, used only to run options by name; the one on screen is not
            // clicked.
            Platform::DebugPanel driver;  // the same options a panel lists
            zombiesBefore = static_cast<int>(Platform::FindObjectsOfType<Game::Zombie>().size());
            EXPECT_TRUE(driver.Run("SpawnZombie")) << driver.lastError();
            // The number is an index into the option's choices: 0 is None, 1 is Bite and 2 is
            // Dash.
            EXPECT_TRUE(driver.Choose("Ability1", 2)) << driver.lastError();  // Dash
        }
        if (frame == 40) {
            // Compares with the count taken just before the spawn, so zombies already placed in
            // the level do not matter. Twenty frames lie between the two counts.
            spawned = static_cast<int>(Platform::FindObjectsOfType<Game::Zombie>().size()) - zombiesBefore;
            equipped = player->GetAbilityType(0);
            return false;
        }
        return true;
    });
    if (panel.code == 1 && !std::filesystem::exists(panel.screenshot))
        GTEST_SKIP() << "no window could open here";
    ASSERT_EQ(panel.code, 0);

    // The session's engine is gone by now, so this also checks that the options can be listed with
    // no scene running.
    Platform::DebugPanel listing;
    std::vector<std::string> names;
    for (const Platform::DebugOption& option : listing.Options()) names.push_back(option.name);
    // Compares whole vectors, so the order of the options matters as well as their names. Index 3
    // below relies on it to mean Ability1.
    EXPECT_EQ(names,
              (std::vector<std::string>{"NextLevel", "RestartLevel", "SpawnZombie", "Ability1", "Ability2"}));
    ASSERT_EQ(listing.Options().size(), 5U);
    EXPECT_EQ(listing.Options()[3].category, "Abilities");
    EXPECT_EQ(listing.Options()[3].choices,
              (std::vector<std::string>{"None", "Bite", "Dash", "Grapple", "Vomit", "Punch"}));
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(equipped, Game::PlayerCharacter::AbilityType::Dash);

    // The panel itself, open over the level: a dark window with blue buttons at the top.
    const Screens::Png image = Screens::LoadPng(panel.screenshot);
    ASSERT_GT(image.width, 0);
    // A pixel counts if it is nearly black, such as (30, 30, 35) with a sum of 95, or clearly
    // blue, such as (40, 90, 160).
    EXPECT_GT(Screens::ShareWhere(image, 0.15, 0.08, 0.85, 0.26,
                                  [](const Screens::Rgb& c) {
                                      return c.r + c.g + c.b < 120 || (c.b > c.r + 30 && c.b > 80);
                                  }),
              0.6)
        << "no panel";
}

}  // namespace

// The pause screen by keyboard, then the settings screen by a mouse click on its button: the
// first level stops behind the pause screen (screenshot "pause_screen.png"), and the settings
// show over a paused level after a real start through the loading scene ("settings_screen.png").
TEST(WindowedInput, EscapePausesAndTheSettingsOpenFromThePauseScreen) {
    bool paused = false;
    float scale = -1.0f;
    const Session pause = RunScript(1, "pause_screen", [&](Platform::Engine&, std::int64_t frame) {
        if (frame == 30) PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        if (frame == 31) PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
        // Both values are sampled before every frame and the last sample wins, so they show that
        // the pause still held 20 frames after the key press.
        paused = Game::PauseMenu::IsGamePaused();
        scale = Platform::Time::timeScale();
        return frame < 50;
    });
    if (pause.code == 1 && !std::filesystem::exists(pause.screenshot))
        GTEST_SKIP() << "no window could open here";
    ASSERT_EQ(pause.code, 0);
    EXPECT_TRUE(paused);
    EXPECT_EQ(scale, 0.0f);
    const Screens::Png image = Screens::LoadPng(pause.screenshot);
    ASSERT_GT(image.width, 0);
    // Button heights measured from the bottom; 0.6 is looked for in the picture between 0.38 and
    // 0.42 from the top.
    for (const double y : {0.6, 0.5, 0.4}) {
        EXPECT_GT(Screens::ShareWhere(image, 0.3, 1.0 - y - 0.02, 0.7, 1.0 - y + 0.02,
                                      [](const Screens::Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }),
                  0.5)
            << "no pause-screen button at " << y;
    }

    int step = 0;
    std::int64_t at = 0;
    bool settingsShown = false;
    const Session settings = RunScript(0, "settings_screen", [&](Platform::Engine&, std::int64_t frame) {
        // Starting at scene 0 with empty data brings up the consent popup. It is clicked by a
        // direct call here, because the mouse route has a test of its own.
        if (Game::GDPRPopup* popup = Platform::FindObjectOfType<Game::GDPRPopup>();
            popup != nullptr && popup->continueButton && popup->continueButton->IsShown()) {
            popup->continueButton->Click();
        }
        Game::PauseMenu* menu = Game::PauseMenu::Current();
        // The pause menu doubles as the sign that a level is running. Loading may take up to 720
        // frames, after which the session ends with step still 0.
        if (menu == nullptr) return frame < 60 * 12;
        if (step == 0) {
            step = 1;
            // The frames that follow are all counted from here: Escape down at 20, up at 21, mouse
            // down at 30, up at 32, end at 45. They are matched by equality, so each event is
            // pushed once.
            at = frame;
        } else if (step == 1 && frame == at + 20) {
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        } else if (step == 1 && frame == at + 21) {
            PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
            step = 2;
        } else if (step == 2 && frame == at + 30) {
            const Platform::Vector2 p = ToWindow(menu->settingsButton->ScreenRectangle().center());
            PushMouse(SDL_MOUSEBUTTONDOWN, p.x, p.y);
        } else if (step == 2 && frame == at + 32) {
            // Worked out again and not kept from the press, so the release lands on the button
            // even if the layout has moved in between.
            const Platform::Vector2 p = ToWindow(menu->settingsButton->ScreenRectangle().center());
            PushMouse(SDL_MOUSEBUTTONUP, p.x, p.y);
            step = 3;
        } else if (step == 3) {
            const Game::SettingsMenu* screen = Platform::FindObjectOfType<Game::SettingsMenu>();
            settingsShown = screen != nullptr && screen->IsShown();
            // Keeps sampling up to 45 frames after the menu appeared, so the screen must still be
            // open at the end, when the picture is taken.
            return frame < at + 45;
        }
        return frame < 60 * 12;
    });
    ASSERT_EQ(settings.code, 0);
    EXPECT_EQ(step, 3) << "the level never started, or the pause screen never showed";
    EXPECT_TRUE(settingsShown);
}

// A cleared first level with its exit out of view: the HUD says so and an arrow at the screen's
// edge points the way (screenshot "exit_arrow.png").
TEST(WindowedInput, AClearedLevelPointsToItsExitFromTheScreensEdge) {
    std::int64_t clearedAt = -1;
    bool shown = false;
    Platform::ScreenRect rect;
    Platform::Vector2 screen;
    const Session session = RunScript(1, "exit_arrow", [&](Platform::Engine&, std::int64_t frame) {
        Game::LevelController* level = Game::LevelController::Instance();
        if (level == nullptr || frame < 20) return true;
        if (clearedAt < 0) {
            // Hits enemies one by one and stops as soon as the level counts as cleared. If some
            // survive or more appear, the next frame tries again, up to frame 300.
            for (Game::Enemy* enemy : Platform::FindObjectsOfType<Game::Enemy>()) {
                if (level->IsCleared()) break;
                enemy->TakeDamage(1000.0f);
            }
            if (level->IsCleared()) clearedAt = frame;
            return frame < 300;
        }
        const Game::HudGuidance* guidance = Platform::FindObjectOfType<Game::HudGuidance>();
        shown = guidance != nullptr && guidance->exitArrow->IsShown();
        // Updated on every frame the arrow is shown, since its place can change as the view moves.
        // The last rectangle is the one that belongs with the screenshot.
        if (shown) rect = guidance->exitArrow->ScreenRectangle();
        // Copied during the run so that the rectangle can be turned into fractions of the picture
        // after the engine has gone.
        screen = Platform::Input::screenSize();
        return frame < clearedAt + 40;
    });
    if (session.code == 1 && !std::filesystem::exists(session.screenshot))
        GTEST_SKIP() << "no window could open here";
    ASSERT_EQ(session.code, 0);
    ASSERT_GE(clearedAt, 0) << "the level was never cleared";
    ASSERT_TRUE(shown) << "no arrow toward the exit";
    const Screens::Png image = Screens::LoadPng(session.screenshot);
    ASSERT_GT(image.width, 0);
    const double x0 = static_cast<double>(rect.min.x / screen.x),
                 x1 = static_cast<double>(rect.max.x / screen.x);
    // The flip swaps the edges: the rectangle's upper edge, max.y, becomes the smaller picture
    // fraction. On a screen 1920 high, y from 960 to 1152 gives 0.4 to 0.5.
    const double y0 = 1.0 - static_cast<double>(rect.max.y / screen.y);
    const double y1 = 1.0 - static_cast<double>(rect.min.y / screen.y);
    // Bounds on red and blue pick out a pale green: (150, 255, 150) counts, while a deeper green
    // with blue at 110 or less does not.
    const auto arrowGreen = [](const Screens::Rgb& c) {
        return c.g > 200 && c.r < 160 && c.b > 110 && c.b < 200;
    };
    // The share is low because an arrow covers only part of its bounding rectangle. The text check
    // below asks for even less, as thin letters fill little of a wide band.
    EXPECT_GT(Screens::ShareWhere(image, x0, y0, x1, y1, arrowGreen), 0.15)
        << "the arrow is not drawn where it is";
    // The message under the level name.
    EXPECT_GT(Screens::ShareWhere(image, 0.15, 0.18, 0.85, 0.22, arrowGreen), 0.02)
        << "no \"Level cleared\" text";
}
