/*
 * Drives the pause menu of a loaded level by taps, key presses and application notifications, and
 * checks what pausing stops and what resuming restores. The fixture loads a fresh arena for each
 * test and offers shortcuts to the menu. Taps and key presses are followed by a world step, in
 * which the menu takes them up, while focus and background changes are checked straight after they
 * are sent. The pause shows in three places that have to agree: the menu's static flag, its screen
 * and the global time scale.
 */
#include "game/level/pause_menu.hpp"

#include <gtest/gtest.h>

#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

using Game::PauseMenu;
using Platform::Input;
using Platform::Key;
using Platform::Time;

// The members are public because the lambdas in the table of ways reach them through a
// PauseMenuTest&, which protected access would not allow from a test's derived class.
class PauseMenuTest : public ::testing::Test {
public:
    PauseMenuTest() {
        level.WriteLevels({{"Arena", LevelTests::Arena(3)}});
        level.Load("Arena");
        level.world.Step();
    }

    // Looked up again at each call, so nothing is kept across a restart. A level with the menu has
    // to be loaded, as the pointer is dereferenced unchecked.
    PauseMenu& Menu() { return *PauseMenu::Current(); }
    bool ScreenShown() { return Menu().pauseScreen->activeInHierarchy(); }
    // Taps the centre of the button's current rectangle, so the tests hold no layout numbers. A
    // missing or hidden button fails the test and skips the tap, but the caller carries on, since
    // a fatal assertion leaves only the function it stands in.
    void TapButton(const Platform::Ref<Platform::Button>& button) {
        ASSERT_TRUE(button && button->IsShown());
        level.world.Tap(button->ScreenRectangle().center());
        level.world.Step();
    }

    LevelTests::LevelWorld level;
};

TEST_F(PauseMenuTest, EveryWayInPausesAndResumingRestoresTheScaleInForce) {
    struct Way {
        const char* name;
        void (*pause)(PauseMenuTest&);
        void (*resume)(PauseMenuTest&);
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers; the fixture
    // comes in as the argument. The last two ways resume by the button because regaining focus or
    // the foreground leaves the game paused.
    const Way ways[]{
        {"button", [](PauseMenuTest& t) { t.TapButton(t.Menu().pauseButton); },
         [](PauseMenuTest& t) { t.TapButton(t.Menu().resumeButton); }},
        {"Escape",
         [](PauseMenuTest& t) {
             Input::InjectKeyPress(Key::Escape);
             t.level.world.Step();
         },
         [](PauseMenuTest& t) {
             Input::InjectKeyPress(Key::Escape);
             t.level.world.Step();
         }},
        {"Back",
         [](PauseMenuTest& t) {
             Input::InjectKeyPress(Key::Back);
             t.level.world.Step();
         },
         [](PauseMenuTest& t) {
             Input::InjectKeyPress(Key::Back);
             t.level.world.Step();
         }},
        {"focus lost", [](PauseMenuTest& t) { t.level.world.engine().SendApplicationFocus(false); },
         [](PauseMenuTest& t) { t.TapButton(t.Menu().resumeButton); }},
        {"background", [](PauseMenuTest& t) { t.level.world.engine().SendApplicationPause(true); },
         [](PauseMenuTest& t) { t.TapButton(t.Menu().resumeButton); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // An effect's slow motion is what resuming must bring back.
        Time::SetTimeScale(0.4f);
        way.pause(*this);
        EXPECT_TRUE(PauseMenu::IsGamePaused());
        EXPECT_TRUE(ScreenShown());
        EXPECT_FALSE(Menu().pauseButton->IsShown());
        EXPECT_FALSE(level.Hud().killText->gameObject().activeInHierarchy())
            << "nothing of play over the screen";
        EXPECT_EQ(Time::timeScale(), 0.0f);
        // Coming back to the app does not resume by itself.
        level.world.engine().SendApplicationFocus(true);
        level.world.engine().SendApplicationPause(false);
        // Frames still advance at time scale 0, so a resume that came a few frames late would show
        // here.
        level.world.Step(10);
        EXPECT_TRUE(PauseMenu::IsGamePaused());

        // Each way has to end back in play: Escape and Back both pause and resume, so with a pause
        // left over the next press would do the opposite.
        way.resume(*this);
        EXPECT_FALSE(PauseMenu::IsGamePaused());
        EXPECT_FALSE(ScreenShown());
        EXPECT_TRUE(Menu().pauseButton->IsShown());
        EXPECT_TRUE(level.Hud().killText->gameObject().activeInHierarchy());
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
    }
}

TEST_F(PauseMenuTest, BerserkKeepsItsRageAndTheScaleAcrossAPause) {
    Game::PlayerCharacter& player = level.Player();
    // One attack's 6 rage meets the threshold of 6 at once and stays below the maximum of 10, so a
    // single tap is enough for berserk.
    player.maxRage = 10;
    player.berserkThreshold = 6;
    player.ragePerAttack = 6;
    player.rageLossPerSecond = 1.0f;
    level.world.StepSeconds(3.0);  // the abilities' cooldowns run out
    level.world.Tap({540.0f, 1500.0f});
    level.world.StepUntil([&] { return player.IsBerserking(); }, 120);
    ASSERT_TRUE(player.IsBerserking()) << player.Rage();
    // Set once berserk is on, so the scale in force when the pause comes is known.
    Time::SetTimeScale(0.5f);

    Input::InjectKeyPress(Key::Escape);
    level.world.Step();
    // Read after the pausing step, so whatever drained before the pause is already out of it and
    // the comparison below can be exact.
    const float rage = player.Rage();
    level.world.StepSeconds(3.0);
    EXPECT_EQ(player.Rage(), rage);
    EXPECT_TRUE(player.IsBerserking());

    Input::InjectKeyPress(Key::Escape);
    level.world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(player.IsBerserking());
    // With the clock running again the rage drains, which shows that it was the pause that held it
    // above.
    level.world.StepSeconds(1.0);
    EXPECT_LT(player.Rage(), rage);
}

TEST_F(PauseMenuTest, FingerLiftsOnThePauseButtonAndScreenAreNoGameAction) {
    Game::PlayerCharacter& player = level.Player();
    TapButton(Menu().pauseButton);
    EXPECT_FALSE(player.IsActionPending());
    // Anywhere on the pause screen, the buttons' gaps included.
    for (const Platform::Vector2 point :
         {Platform::Vector2{540.0f, 1500.0f}, Platform::Vector2{100.0f, 300.0f},
          Platform::Vector2{540.0f, 960.0f + 100.0f}}) {
        // A tap ends in a finger lift, which in play would start an action; the pause screen has
        // to swallow it even where there is no button.
        level.world.Tap(point);
        level.world.Step();
        EXPECT_FALSE(player.IsActionPending());
    }
    TapButton(Menu().resumeButton);
    EXPECT_FALSE(player.IsActionPending());
    // In play a lift is an action again.
    level.world.Tap({540.0f, 1500.0f});
    level.world.Step();
    // The step may already have turned the waiting action into an ability, so either state proves
    // that the lift counted.
    EXPECT_TRUE(player.IsActionPending() || player.IsHandlingAbility());
}

TEST_F(PauseMenuTest, RestartResumesAndSettingsComeBackToThePauseScreen) {
    int requested = 0;
    // The handler captures a local by reference while the event is reached through a static
    // accessor, so the token is kept and the handler removed before the test returns.
    const Platform::EventToken token = PauseMenu::SettingsRequested().Add([&] { ++requested; });
    Time::SetTimeScale(0.7f);
    Input::InjectKeyPress(Key::Escape);
    level.world.Step();
    TapButton(Menu().settingsButton);
    EXPECT_EQ(requested, 1);
    EXPECT_TRUE(Menu().SettingsOpen());
    EXPECT_FALSE(ScreenShown());
    // Escape leaves the settings first, then the pause.
    Input::InjectKeyPress(Key::Escape);
    level.world.Step();
    EXPECT_FALSE(Menu().SettingsOpen());
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(PauseMenu::IsGamePaused());
    PauseMenu::SettingsRequested().Remove(token);

    TapButton(Menu().restartButton);
    level.world.Step();
    EXPECT_FALSE(PauseMenu::IsGamePaused());
    // A restart begins at normal speed and does not bring back the 0.7 that a plain resume would.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The first and last positions differ only if the text was logged at least twice, so the level
    // must have started again. With one entry, or none, the two searches agree.
    EXPECT_NE(level.log.Text().find("Need to kill"), level.log.Text().rfind("Need to kill"));
}

}  // namespace
