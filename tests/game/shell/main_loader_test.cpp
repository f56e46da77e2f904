/*
 * Follows the loader from the loading scene to the main scene by the progress steps it logs: 10,
 * 50, 60, 80 and 100 percent. The fixture reads the log as frames pass and notes each step with
 * its frame number, so pauses can be measured at 60 frames a second. At 50 percent the loader
 * needs consent, either from a tap on the popup or from the save of an earlier run. Other tests
 * make a reload fail or damage the store, and the player must still get through; without a consent
 * service the loader has to stay where it is.
 */
#include "game/shell/main_loader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "game/level/fill_bar_ui.hpp"
#include "game/shell/analytics.hpp"
#include "platform/core/time.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/fill_image.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/game/shell/shell_test_rig.hpp"

namespace {

using Fennowcraft::UserConsent::ConsentStatus;
using Game::MainLoader;

// Every progress step the loader logged ("MainLoader: Loading 50%"): its text and the frame in
// which it appeared.
struct Step {
    std::string text;
    // Taken when Collect runs, so it is exact only if Collect is called after each frame.
    std::int64_t frame;
};

class MainLoaderTest : public ShellTest::BootFixture {
protected:
    // Steps frames until the main scene is active (at most `seconds`), collecting the logged
    // progress steps on the way.
    bool RunUntilMainScene(double seconds) {
        return world().StepUntil(
            [&] {
                // Collected before the scene is tested, so a step logged in the very frame of the
                // scene change is not lost.
                Collect();
                return Platform::SceneManager::GetActiveScene().name == "Main";
            },
            static_cast<int>(seconds * 60.0));
    }

    void StepCollecting(double seconds) {
        // Rounded, because a product just below a whole number would lose a frame if it were cut
        // off. 1.0 / 60.0 gives 1 frame and 1.1 gives 66.
        const auto frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            world().Step();
            Collect();
        }
    }

    // Reads the log lines written since the last call.
    void Collect() {
        const std::string text = _log.Text();
        static constexpr std::string_view PREFIX = "MainLoader: Loading ";
        // Each hit moves _read to the end of its line, so a step is counted once even though the
        // whole log is fetched again. Steps found in the same call share a frame number, which is
        // how a step without a pause is recognised.
        for (std::size_t at = text.find(PREFIX, _read); at != std::string::npos;
             at = text.find(PREFIX, _read)) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            _steps.push_back(
                {text.substr(at + PREFIX.size(), end - at - PREFIX.size()), Platform::Time::frameCount()});
            _read = end;
        }
        // Moves past lines that are not progress steps, so the next call searches new text only.
        _read = std::max(_read, text.size());
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Step& step : _steps) texts.push_back(step.text);
        return texts;
    }

    void ExpectShown(const MainLoader& loader, std::string_view text, float fill) {
        const auto* label = loader.loadingProgressText.Get();
        const auto* bar = loader.loadingBar.Get();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(label != nullptr && bar != nullptr && bar->fillBarImage);
        EXPECT_EQ(label->text(), text);
        EXPECT_FLOAT_EQ(bar->fillBarImage->FillAmount(), fill);
    }

    std::string LogText() const { return _log.Text(); }
    void ClearLog() {
        _log.Clear();
        // The offset has to go back with the log. An old one could lie behind the end of the new
        // text, and the next steps would not be found.
        _read = 0;
    }

    std::vector<Step> _steps;
    // The complete sequence in order. Tests index _steps the same way: 0 is 10%, 1 is 50%, 2 is
    // 60%, 3 is 80% and 4 is 100%.
    const std::vector<std::string> _allSteps{"10%", "50%", "60%", "80%", "100%"};

private:
    Platform::ScopedLogCapture _log;
    const Platform::ScopedDebugChannel _progressLines;
    std::size_t _read = 0;

protected:
    // Taps the popup's button as a person would.
    void TapContinue() {
        Game::GDPRPopup* popup = Popup();
        ASSERT_NE(popup, nullptr);
        const Platform::Button* button = popup->continueButton.Get();
        ASSERT_NE(button, nullptr);
        // The tap goes through input to the middle of the button, so the popup must really be
        // visible and reachable.
        world().Tap(button->ScreenRectangle().center());
    }

    // A first start up to the press of the popup's button and the main scene, then quit (saved).
    void FirstStartAccepting() {
        StartRun();
        LoadLoadingScene();
        // The popup appears 1 s after the first step; 1.1 s is just past that.
        world().StepSeconds(1.1);
        TapContinue();
        // Two closing pauses of at most 1.5 s each remain, so 4 s are enough.
        ASSERT_TRUE(RunUntilMainScene(4.0));
        QuitRun();
        // Steps and log of this first start are dropped, so that the test's own indexes and
        // searches see the second start only.
        _steps.clear();
        ClearLog();
    }
};

TEST_F(MainLoaderTest, FirstStartStopsAtHalfWithThePopupUntilItsButtonAcceptsBothConsents) {
    StartRun();
    MainLoader& loader = LoadLoadingScene();
    Game::GDPRPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->gameObject().activeInHierarchy());

    // Exactly one frame: the first step must be logged and shown at once.
    StepCollecting(1.0 / 60.0);
    ExpectShown(loader, "10%", 0.1f);
    StepCollecting(1.0);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"10%", "50%"}));
    EXPECT_EQ(_steps[1].frame - _steps[0].frame, 60) << "1 s between 10 % and 50 %";
    ExpectShown(loader, "50%", 0.5f);
    EXPECT_TRUE(popup->gameObject().activeInHierarchy());
    EXPECT_TRUE(popup->HasContinueListener());
    EXPECT_EQ(Consent().GdprAccepted(), ConsentStatus::Undefined);

    // Nothing moves the loader on but the button: a minute later it still waits at 50 %.
    StepCollecting(60.0);
    EXPECT_EQ(Texts().size(), 2U);
    // Analytics has a record of its own in the save manager. As long as no handler is found under
    // its key, it has not started.
    EXPECT_EQ(Fennowcraft::SaveGameManager::Current()->DataHandlers().Find(Game::Analytics::SAVE_DATA_KEY),
              nullptr)
        << "analytics starts only after consent";

    TapContinue();
    StepCollecting(1.0 / 60.0);
    EXPECT_EQ(Consent().GdprAccepted(), ConsentStatus::Accepted);
    EXPECT_EQ(Consent().AgeRestrictedAccepted(), ConsentStatus::Accepted);
    // The loader's test in the frame of the press already saw the consent.
    ExpectShown(loader, "60%", 0.6f);
    EXPECT_NE(Fennowcraft::SaveGameManager::Current()->DataHandlers().Find(Game::Analytics::SAVE_DATA_KEY),
              nullptr);
    StepCollecting(1.0 / 60.0);
    EXPECT_EQ(Popup(), nullptr) << "the popup removes itself after the press";

    // The scene change destroys the loader and empties this reference. The text is therefore
    // copied in each frame while the loader exists, and what remains is the last one a player
    // could see.
    const Platform::Ref<MainLoader> watched(loader);
    std::string lastText;
    // 200 frames leave room for two pauses of at most 90 frames each.
    ASSERT_TRUE(world().StepUntil(
        [&] {
            Collect();
            if (watched) lastText = watched->loadingProgressText->text();
            return Platform::SceneManager::GetActiveScene().name == "Main";
        },
        200));
    EXPECT_EQ(Texts(), _allSteps);
    EXPECT_EQ(lastText, "100%");
}

TEST_F(MainLoaderTest, LaterStartsShowNoPopupAndTakeThreeToFourSeconds) {
    FirstStartAccepting();

    StartRun();
    LoadLoadingScene();
    ASSERT_TRUE(RunUntilMainScene(5.0));
    ASSERT_EQ(Texts(), _allSteps);
    // With consent already on record, 50% and 60% are logged in the same frame.
    EXPECT_EQ(_steps[1].frame, _steps[2].frame) << "no wait at the consent gate";
    const double seconds = static_cast<double>(_steps.back().frame - _steps.front().frame) / 60.0;
    // From 10% to 100% there is a fixed 1 s and two random pauses of 1 to 1.5 s each, which makes
    // 3 to 4 s.
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 4.0);
    // The popup object may still be part of the scene, as long as it is not shown.
    EXPECT_FALSE(Popup() != nullptr && Popup()->gameObject().activeInHierarchy());
    EXPECT_EQ(LogText().find("Waiting for consent"), std::string::npos);
    EXPECT_EQ(Consent().GdprAccepted(), ConsentStatus::Accepted);
}

TEST_F(MainLoaderTest, TheClosingPausesAreDrawnFromRandomDelay) {
    StartRun();
    MainLoader& loader = LoadLoadingScene();
    // Equal ends take the chance out of the draw: each closing pause lasts exactly 0.5 s, or 30
    // frames. It is set before the first frame, well ahead of the pauses.
    loader.randomDelay = {0.5f, 0.5f};
    StepCollecting(1.1);
    TapContinue();
    ASSERT_TRUE(RunUntilMainScene(2.0));
    ASSERT_EQ(Texts(), _allSteps);
    // The pauses lie between 60% and 80% and between 80% and 100%.
    EXPECT_EQ(_steps[3].frame - _steps[2].frame, 30);
    EXPECT_EQ(_steps[4].frame - _steps[3].frame, 30);
}

TEST_F(MainLoaderTest, TheLoadingSceneIsWiredToTheFirstLevelOfTheBuild) {
    StartRun();
    world().LoadScene("Loading");
    const MainLoader* loader = Platform::FindObjectOfType<MainLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().buildIndex, 0);
    // Build index 0 is the loading scene, so the scene it leads to must be the next in the list.
    // The name is printed if it is not.
    EXPECT_EQ(Platform::SceneManager::GetBuildIndexByName(loader->mainScene), 1) << loader->mainScene;
    EXPECT_TRUE(loader->loadingBar && loader->loadingBar->fillBarImage);
    EXPECT_TRUE(loader->loadingProgressText);
    EXPECT_TRUE(loader->analytics);
    ASSERT_TRUE(loader->gdprPopup);
    EXPECT_TRUE(loader->gdprPopup->continueButton);
    // The time limits in the other tests rest on these two values, so a change to them in the
    // scene asset needs new limits there.
    EXPECT_EQ(loader->randomDelay.min, 1.0f);
    EXPECT_EQ(loader->randomDelay.max, 1.5f);
    // The boot object came first: the framework is up before the loader starts.
    ASSERT_TRUE(Fennowcraft::Core::Instance());
    EXPECT_TRUE(Fennowcraft::Core::Instance()->IsInitialized());
}

TEST_F(MainLoaderTest, WithoutAConsentServiceTheGateStaysShutAndSaysWhy) {
    StartRun();
    // A loader in a scene without the framework: nothing can be reloaded or asked.
    MainLoader& loader = world().CreateWith<MainLoader>("Loader");
    loader.mainScene = "Demo";
    // 10 s is far more than the 4 s a normal start can take, so a gate that opened late would be
    // noticed.
    world().StepSeconds(10.0);
    EXPECT_EQ(loader.Progress(), 0.5f);
    // Progress stuck at half is not enough: the main scene must not have been requested either.
    EXPECT_FALSE(Platform::SceneManager::isLoadPending());
    const std::string text = LogText();
    EXPECT_NE(text.find("the saved game cannot be reloaded"), std::string::npos) << text;
    EXPECT_NE(text.find("the consent gate cannot open"), std::string::npos) << text;
}

// A save record whose reload always fails, as a handler with a bug would.
class FailingReload final : public Fennowcraft::ISaveDataHandler {
public:
    std::string SaveDataKey() const override { return "FailingReload"; }
    std::int32_t SaveDataVersion() const override { return 1; }
    // Never dirty and without data to save, so the handler's only effect is the failure on reload.
    bool IsDirtySaveData() const override { return false; }
    void SetIsDirtySaveData(bool) override {}
    void CreateNewSaveData() override {}
    std::optional<std::string> GetSaveData() override { return std::nullopt; }
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper&) override {}
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>&) override {
        throw std::runtime_error("the record cannot be taken");
    }
};

TEST_F(MainLoaderTest, AReloadThatFailsIsLoggedAndTheLoaderGoesOn) {
    // The save manager is given this object by reference, so it must outlive the run. That is why
    // the test quits the run itself at the end, before the local goes out of scope.
    FailingReload failing;
    StartRun();
    LoadLoadingScene();
    // Registered before the first frame, so it is in place when the loader reloads the save.
    Fennowcraft::SaveGameManager::Current()->RegisterSaveGameHandler(failing);
    StepCollecting(1.1);
    TapContinue();
    ASSERT_TRUE(RunUntilMainScene(4.0)) << LogText();
    EXPECT_EQ(Texts(), _allSteps);
    // The message of the exception has to reach the log; a failure swallowed in silence would not
    // pass.
    EXPECT_NE(LogText().find("the record cannot be taken"), std::string::npos) << LogText();
    QuitRun();  // while the handler is still alive
}

// A preference store the database cannot read: the player is asked for consent and plays as on a
// first start, the damaged file is kept aside, and the consent is saved in a new store.
TEST_F(MainLoaderTest, ADamagedStoreStillLetsThePlayerThroughAndKeepsTheFileAside) {
    StartRun();
    const std::filesystem::path store = world().dataDirectory() / Platform::PreferenceStore::FILE_NAME;
    const std::string damaged(6000, 'x');
    // The temporary stream is closed at the end of this statement, so all 6000 bytes are in the
    // file before the scene is loaded.
    std::ofstream(store, std::ios::binary) << damaged;
    LoadLoadingScene();
    StepCollecting(1.1);
    // The steps are those of a first start: the loader stops at 50% and asks, since no consent
    // could be read.
    ASSERT_EQ(Texts(), (std::vector<std::string>{"10%", "50%"})) << LogText();
    TapContinue();
    ASSERT_TRUE(RunUntilMainScene(4.0)) << LogText();
    const std::filesystem::path backup = store.string() + ".damaged";
    QuitRun();

    _steps.clear();
    ClearLog();
    StartRun();
    // Only the file name is taken from the first run; the directory is asked of the new one. The
    // copy must still hold the damaged bytes unchanged.
    EXPECT_EQ(ReadFile(world().dataDirectory() / backup.filename()), damaged);
    LoadLoadingScene();
    ASSERT_TRUE(RunUntilMainScene(5.0)) << LogText();
    // The second start did not stop to ask, so the consent given above was read back from the new
    // store.
    EXPECT_EQ(LogText().find("Waiting for consent"), std::string::npos) << "the consent was not saved";
}

}  // namespace
