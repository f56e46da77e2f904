/*
 * Plays the build's opening scenes with the bot in simulated time and checks the outcome through
 * the bot's counters, the UI and the scene manager. A test adds the bot to the running engine,
 * loads a scene and then steps frames until a condition holds or a frame limit runs out. Player
 * health and zombies carried between levels are static state of LevelController, so the fixture
 * clears them on both sides of a test.
 */
#include "game/shell/autoplay_bot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/ui.hpp"
#include "platform/core/time.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "tests/game/shell/shell_test_rig.hpp"

namespace {

using Game::AutoplayBot;
using Game::LevelController;

class AutoplayBotTest : public ShellTest::BootFixture {
protected:
    // Without the reset, health or zombies left by an earlier test would change how the first
    // level starts here.
    AutoplayBotTest() { LevelController::ResetCarriedState(); }
    ~AutoplayBotTest() override { LevelController::ResetCarriedState(); }

    AutoplayBot& AddBot(Game::AutoplayOptions options = {}) {
        return world().engine().AddSystem<AutoplayBot>(options);
    }

    // The first level of the build, with the bot playing it.
    AutoplayBot& PlayFirstLevel(Game::AutoplayOptions options = {}) {
        StartRun();
        // The bot joins the engine before the level is loaded, so it is there from the level's
        // first frame.
        AutoplayBot& bot = AddBot(options);
        world().LoadScene(Platform::SceneManager::GetSceneNameByBuildIndex(1));
        return bot;
    }

    static bool Shown(const Platform::Ref<Platform::GameObject>& screen) {
        // An empty reference counts as not shown, and the short circuit keeps it from being
        // dereferenced.
        return screen && screen->activeInHierarchy();
    }
};

TEST_F(AutoplayBotTest, PressesTheConsentButtonAfterItsReactionTimeAndTheLoaderGoesOn) {
    StartRun();
    AutoplayBot& bot = AddBot({.reactionSeconds = 0.5f});
    LoadLoadingScene();
    world().StepSeconds(1.05);
    Game::GDPRPopup* popup = Popup();
    ASSERT_TRUE(popup != nullptr && popup->gameObject().activeInHierarchy());
    // The popup comes up about 1 s into the run. After 1.05 s and another 0.4 s it has been
    // visible for less than the 0.5 s reaction time, so no press may have happened yet.
    world().StepSeconds(0.4);
    EXPECT_FALSE(bot.ConsentPressed()) << "a person needs a moment to read";
    ASSERT_TRUE(world().StepUntil([&] { return bot.ConsentPressed(); }, 10));
    // Limits of StepUntil are frames, 60 to a simulated second: 240 frames give the loader 4 s to
    // finish its closing pauses.
    ASSERT_TRUE(
        world().StepUntil([] { return Platform::SceneManager::GetActiveScene().name == "Main"; }, 240));
    EXPECT_EQ(Consent().GdprAccepted(), Fennowcraft::UserConsent::ConsentStatus::Accepted);
    // The scene change may have destroyed the popup by now, so only its address is compared and
    // nothing is read through it.
    EXPECT_EQ(popup == Popup(), false);
}

TEST_F(AutoplayBotTest, WinsALevelChoosingTheZombiesThatHealTheLeaderFully) {
    AutoplayBot& bot = PlayFirstLevel();
    world().Step();
    // A wounded leader makes for the exit and heals on the win screen.
    Game::PlayerCharacter* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
    ASSERT_NE(player, nullptr);
    player->OverrideHealth(player->MaxHealth() * 0.3f);

    const Game::UI* ui = Platform::FindObjectOfType<Game::UI>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(world().StepUntil([&] { return Shown(ui->winScreen); }, 60 * 90)) << "the exit is reached";
    // Health and horde size are read as soon as the win screen shows, before the bot's choice can
    // change them.
    const float health = player->CurrentHealth();
    const int zombies = static_cast<int>(ui->consumeSlider->maxValue());
    // The missing health divided by the bonus per zombie, rounded up, and never more than the
    // zombies at hand. Missing 7 with a bonus of 2 would give ceil(3.5) = 4, or 3 if only three
    // zombies are left.
    const int wanted = std::clamp(
        static_cast<int>(std::ceil((player->MaxHealth() - health) / Game::Zombie::consumeHealthBonus)), 0,
        zombies);

    const int scene = Platform::SceneManager::GetActiveScene().buildIndex;
    ASSERT_TRUE(world().StepUntil([&] { return bot.LevelsWon() == 1; }, 120));
    // The press reaches the button at the next frame's input step; the load follows a frame later.
    world().Step();
    // The slider has to be read now, while the old level's UI still exists; the load replaces it.
    EXPECT_EQ(static_cast<int>(ui->consumeSlider->Value()), wanted) << "dragged with a finger to the choice";
    ASSERT_TRUE(world().StepUntil(
        [&] { return Platform::SceneManager::GetActiveScene().buildIndex == scene + 1; }, 3));
    // Zombies that were not consumed move on to the next level: of 5 with 4 consumed, 1 is carried
    // over.
    EXPECT_EQ(LevelController::CarryOverZombies(), zombies - wanted);
    EXPECT_EQ(bot.LevelsLost(), 0);
}

TEST_F(AutoplayBotTest, RestartsALostLevelThroughTheLossScreen) {
    AutoplayBot& bot = PlayFirstLevel();
    world().Step();
    const Platform::Scene before = Platform::SceneManager::GetActiveScene();
    Game::PlayerCharacter* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
    ASSERT_NE(player, nullptr);
    const Game::UI* ui = Platform::FindObjectOfType<Game::UI>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(world().StepUntil(
        [&] {
            // The condition runs once per frame of the wait, so a hit that is refused is simply
            // tried again in the next one. Ten times the maximum health makes a single landed hit
            // fatal.
            player->TakeDamage(player->MaxHealth() * 10.0f);  // until a hit lands
            return Shown(ui->lossScreen);
        },
        120));

    ASSERT_TRUE(world().StepUntil([&] { return bot.LevelsLost() == 1; }, 120));
    world().Step(2);
    const Platform::Scene after = Platform::SceneManager::GetActiveScene();
    EXPECT_EQ(after.name, before.name);
    // A reload keeps the name but gives the scene a new handle, which tells a restart from a scene
    // that never changed.
    EXPECT_NE(after.handle, before.handle);
    EXPECT_EQ(bot.LevelsWon(), 0);
}

TEST_F(AutoplayBotTest, QuitsOnceItsLevelsAreWonAndTheNextLevelStarted) {
    AutoplayBot& bot = PlayFirstLevel({.levelsToWin = 1});
    ASSERT_TRUE(world().StepUntil([&] { return world().engine().quitRequested(); }, 60 * 120));
    EXPECT_TRUE(bot.Finished());
    EXPECT_EQ(bot.LevelsWon(), 1);
    // One win is the goal, yet the quit must come only when the second level is the active scene,
    // so the win is followed through to the load.
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().buildIndex, 2);
    const std::string summary = bot.Summary();
    EXPECT_NE(summary.find("won 1 level, lost 0"), std::string::npos) << summary;
    EXPECT_NE(summary.find("goal reached (1 to win)"), std::string::npos) << summary;
}

}  // namespace
