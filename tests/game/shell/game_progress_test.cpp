/*
 * Tests that a new run continues at the level where the last one stopped. Starting a level saves
 * its name with the health and zombies carried into it, and on the next start the loader reads
 * that record and restores the state. Boot plays one app start up to a level, PlayOnTo moves on to
 * another level, and QuitRun ends the run; the save outlives it, while Boot clears the state in
 * memory. The record's JSON form is tested first on its own.
 */
#include "game/shell/game_progress.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/level_controller.hpp"
#include "game/shell/progress_save_data.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/button.hpp"
#include "tests/game/shell/shell_test_rig.hpp"

namespace {

using Game::GameProgress;
using Game::LevelController;
using Game::ProgressSaveData;

TEST(ProgressSaveDataTest, RoundTripsAndReadsDamagedRecordsAsDefaults) {
    const ProgressSaveData full{"Market Street", 3.5f, 4};
    // The exact text is compared because saved games hold it: renaming a key would make existing
    // records read as defaults.
    EXPECT_EQ(full.ToJson(), R"({"level":"Market Street","health":3.5,"zombies":4})");
    EXPECT_EQ(ProgressSaveData::FromJson(full.ToJson()), full);
    // Full health is stored as no value at all, and it must come back as no value, not as 0.
    const ProgressSaveData fullHealth{"Barricades", std::nullopt, 0};
    EXPECT_EQ(ProgressSaveData::FromJson(fullHealth.ToJson()), fullHealth);

    struct Case {
        const char* text;
        std::optional<ProgressSaveData> expected;
    };
    // Text that is not a JSON object gives no record. In an object, each bad field falls back
    // alone while good ones such as the level "A" are kept. Bad are wrong types, a fraction or a
    // negative number of zombies, health of 0 or less, and numbers out of range: 1e300 does not
    // fit a float, nor 99999999999 a 32-bit int.
    const std::vector<Case> cases{
        {"", std::nullopt},
        {"[1,2]", std::nullopt},
        {"not json", std::nullopt},
        {"{}", ProgressSaveData{}},
        {R"({"level":7,"health":"x","zombies":2.5})", ProgressSaveData{}},
        {R"({"level":"A","health":-1,"zombies":-3})", ProgressSaveData{"A", std::nullopt, 0}},
        {R"({"level":"A","health":1e300,"zombies":99999999999})", ProgressSaveData{"A", std::nullopt, 0}},
        {R"({"level":"A","health":0,"zombies":2})", ProgressSaveData{"A", std::nullopt, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressSaveData::FromJson(c.text), c.expected) << c.text;
}

class GameProgressTest : public ShellTest::BootFixture {
protected:
    // Boot clears the carried state at its start; this removes what the last run left behind for
    // later tests.
    ~GameProgressTest() override { LevelController::ResetCarriedState(); }

    // The loading scene in front of small levels (a level controller each), in this order.
    void UseLevels(const std::vector<std::string>& levels) {
        UseLoadingAssets();
        // The levels One and Two give {"scenes": ["Loading", "One", "Two"]}. The loading scene
        // takes build index 0, so the first level is index 1.
        std::string list = R"({"scenes": ["Loading")";
        for (const std::string& level : levels) {
            world().WriteAsset(
                "scenes/" + level + ".json",
                R"({"objects": [{"name": "Level", "components": [{"type": "LevelController"}]}]})");
            list += ", \"" + level + "\"";
        }
        world().WriteAsset("build_list.json", list + "]}");
    }

    // One app start through the loader (accepting consent when asked) up to the first level
    // scene; returns the name of the scene it continued at.
    std::string Boot(const std::vector<std::string>& levels) {
        // A new process: nothing carried in memory.
        LevelController::ResetCarriedState();
        StartRun();
        UseLevels(levels);
        world().LoadScene("Loading");
        // The loading scene is wired to the real build's first level, which the small list does
        // not contain, so the loader is pointed at the list's first entry before it runs.
        Platform::FindObjectOfType<Game::MainLoader>()->mainScene = levels.front();
        const bool arrived = world().StepUntil(
            [&] {
                if (Game::GDPRPopup* popup = Popup();
                    popup != nullptr && popup->gameObject().activeInHierarchy()) {
                    // The popup may stay up for more than one frame, but it runs its action only
                    // once, so repeated clicks do no harm.
                    popup->continueButton->Click();
                }
                // Index 0 is the loading scene, so any index from 1 up means that a level was
                // reached. The limit of 600 frames is 10 s.
                return Platform::SceneManager::GetActiveScene().buildIndex >= 1;
            },
            600);
        EXPECT_TRUE(arrived);
        // One more frame lets the level start, which is when the record is written.
        world().Step();
        return Platform::SceneManager::GetActiveScene().name;
    }

    // What GoToNextLevel does: carries a state into the level and loads it.
    void PlayOnTo(const std::string& level, std::optional<float> health, int zombies) {
        // The state has to be set before the load, because the new level takes it over when it
        // starts. One step then swaps the scene and the second starts the level.
        LevelController::SetCarriedState(health, zombies);
        Platform::SceneManager::LoadScene(std::string_view(level));
        world().Step(2);
    }
};

TEST_F(GameProgressTest, ContinuesAtTheSavedLevelWithTheCarriedHealthAndHorde) {
    const std::vector<std::string> levels{"One", "Two", "Three"};
    EXPECT_EQ(Boot(levels), "One");
    // The two levels get different values, so a record left from Two could not pass for the one
    // from Three.
    PlayOnTo("Two", 7.0f, 2);
    PlayOnTo("Three", 3.5f, 4);
    // Quit without any further save: the level start has saved already.
    QuitRun();

    EXPECT_EQ(Boot(levels), "Three");
    EXPECT_EQ(LevelController::PlayerHealthAtEndOfPreviousLevel(), std::optional<float>(3.5f));
    EXPECT_EQ(LevelController::CarryOverZombies(), 4);
    EXPECT_EQ(GameProgress::Instance().Data(), (ProgressSaveData{"Three", 3.5f, 4}));
}

TEST_F(GameProgressTest, ASaveWithoutTheRecordStartsAtTheFirstLevel) {
    // A game saved before progress was kept: consent and play time only.
    StartRun();
    UseLevels({"One", "Two"});
    world().LoadScene("Loading");
    world().StepSeconds(1.1);
    Popup()->continueButton->Click();
    // This frame takes the loader past the consent gate but not through its closing pauses. The
    // run therefore ends before a level has started, and no progress is recorded.
    world().Step();
    QuitRun();

    EXPECT_EQ(Boot({"One", "Two"}), "One");
    EXPECT_EQ(LevelController::PlayerHealthAtEndOfPreviousLevel(), std::nullopt);
    EXPECT_EQ(LevelController::CarryOverZombies(), 0);
}

TEST_F(GameProgressTest, ARecordOfALevelNoLongerBuiltStartsAtTheFirstLevelAndSaysWhy) {
    // Gone is in the build list of this first run only; the second run has Two in its place.
    Boot({"One", "Gone"});
    PlayOnTo("Gone", 5.0f, 3);
    QuitRun();

    Platform::ScopedLogCapture log;
    EXPECT_EQ(Boot({"One", "Two"}), "One");
    EXPECT_NE(
        log.Text().find("The saved level \"Gone\" is not a level of this build: starting at the first level"),
        std::string::npos)
        << log.Text();
    // The carried health and zombies belonged to the level that is gone, so they are dropped with
    // it.
    EXPECT_EQ(LevelController::PlayerHealthAtEndOfPreviousLevel(), std::nullopt);
    EXPECT_EQ(LevelController::CarryOverZombies(), 0);
}

TEST_F(GameProgressTest, StartOverClearsOnlyTheProgress) {
    Boot({"One", "Two"});
    PlayOnTo("Two", 2.0f, 6);
    // StartOver asks for the first level itself; the two steps after it load and start that level.
    GameProgress::Instance().StartOver();
    world().Step(2);
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().name, "One");
    QuitRun();

    // Consent stays on record: no popup on the next start, and the first level with nothing carried.
    EXPECT_EQ(Boot({"One", "Two"}), "One");
    EXPECT_EQ(Consent().GdprAccepted(), Fennowcraft::UserConsent::ConsentStatus::Accepted);
    EXPECT_EQ(LevelController::CarryOverZombies(), 0);
    // The record is not empty: starting the first level saved it again, with nothing carried.
    EXPECT_EQ(GameProgress::Instance().Data(), (ProgressSaveData{"One", std::nullopt, 0}));
}

}  // namespace
