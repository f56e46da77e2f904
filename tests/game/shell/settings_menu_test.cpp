/*
 * Runs the settings menu inside a booted app and checks what its controls do to audio, haptics,
 * display, the joystick, stored preferences and consent. Boot takes a new run from the loading
 * scene to Main and returns the menu found there. Quitting and booting again continues from the
 * data the earlier run saved. The audio, haptics and display settings are process-wide, so the
 * fixture puts them back at the end.
 */
#include "game/shell/settings_menu.hpp"

#include <gtest/gtest.h>

#include "game/level/pause_menu.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/haptics.hpp"
#include "platform/render/display_settings.hpp"
#include "platform/ui/joystick.hpp"
#include "tests/game/shell/shell_test_rig.hpp"

namespace {

using Fennowcraft::UserConsent::ConsentStatus;
using Game::GameSettings;
using Game::SettingsMenu;

class SettingsMenuTest : public ShellTest::BootFixture {
protected:
    ~SettingsMenuTest() override {
        Platform::Audio::SetEffectsVolume(1.0f);
        Platform::Audio::SetMusicVolume(1.0f);
        Platform::Haptics::SetEnabled(true);
        Platform::DisplaySettings::SetFrameCap(0);
        Platform::DisplaySettings::SetQuality(Platform::Quality::Auto);
    }

    // A start up to the main scene (accepting consent when asked), which holds a stick.
    SettingsMenu& Boot() {
        StartRun();
        Game::MainLoader& loader = LoadLoadingScene();
        // LoadLoadingScene has just written a Main scene with only a marker object, so this has to
        // come after it to replace that scene, and before the stepping below reaches Main.
        world().WriteAsset("scenes/Main.json",
                           R"({"objects": [{"name": "Stick", "components": [{"type": "Joystick"}]}]})");
        (void)loader;
        EXPECT_TRUE(world().StepUntil(
            [&] {
                // Popup() also finds a hidden popup, hence the check that it is active. A boot
                // that is not asked for consent reaches Main without the click.
                if (Game::GDPRPopup* popup = Popup();
                    popup != nullptr && popup->gameObject().activeInHierarchy()) {
                    popup->continueButton->Click();
                }
                return Platform::SceneManager::GetActiveScene().name == "Main";
            },
            600));
        world().Step();
        SettingsMenu* menu = Platform::FindObjectOfType<SettingsMenu>();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
};

TEST_F(SettingsMenuTest, ChangesAreStoredUnderTheirOwnKeysAppliedAtOnceAndKeptAcrossLaunches) {
    SettingsMenu& menu = Boot();
    EXPECT_EQ(menu.Current(), GameSettings{});
    // Sliders count in percent: 30 is applied as a volume of 0.3, while the store keeps the
    // integer 30.
    menu.effectsSlider->SetValue(30.0f);
    menu.joystickSizeSlider->SetValue(20.0f);
    menu.deadZoneSlider->SetValue(25.0f);
    menu.musicSlider->SetValue(0.0f);
    menu.Show();
    menu.vibrationButton->Click();
    // The clicks walk round a cycle of caps: the first gives 0, labelled "display", the second 30,
    // and two more pass another value and come back to 0.
    menu.frameCapButton->Click();
    menu.qualityButton->Click();
    EXPECT_FLOAT_EQ(Platform::Audio::effectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Platform::Audio::musicVolume(), 0.0f);
    EXPECT_FALSE(Platform::Haptics::enabled());
    EXPECT_EQ(Platform::DisplaySettings::frameCap(), 0);
    EXPECT_EQ(Platform::DisplaySettings::quality(), Platform::Quality::Low);
    menu.frameCapButton->Click();
    EXPECT_EQ(Platform::DisplaySettings::frameCap(), 30);
    menu.frameCapButton->Click();
    menu.frameCapButton->Click();
    const Platform::Joystick* stick = Platform::FindObjectOfType<Platform::Joystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_FLOAT_EQ(stick->radius, 0.2f);
    EXPECT_FLOAT_EQ(stick->deadZone, 0.25f);
    EXPECT_EQ(menu.musicLabel->text(), "Music: off");
    EXPECT_EQ(menu.frameCapButton->label, "Frame cap: display");
    const Platform::PreferenceStore& store = Platform::PreferenceStore::Default();
    EXPECT_EQ(store.FindInt(GameSettings::EFFECTS_VOLUME_KEY), 30);
    EXPECT_EQ(store.FindInt(GameSettings::VIBRATION_KEY), 0);
    // Low is stored as the number 2, so renumbering the stored qualities would change the meaning
    // of preferences already saved.
    EXPECT_EQ(store.FindInt(GameSettings::QUALITY_KEY), 2);
    QuitRun();

    // Moved away from the saved values first, so the checks after the second boot hold only if
    // that boot applies what was stored.
    Platform::Audio::SetEffectsVolume(1.0f);
    Platform::Audio::SetMusicVolume(1.0f);
    Platform::Haptics::SetEnabled(true);
    Platform::DisplaySettings::SetQuality(Platform::Quality::Auto);
    SettingsMenu& again = Boot();
    // The order is music, effects, vibration, joystick size, dead zone, frame cap, quality.
    const GameSettings expected{0, 30, false, 20, 25, 0, Platform::Quality::Low};
    EXPECT_EQ(again.Current(), expected);
    EXPECT_FLOAT_EQ(Platform::Audio::effectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Platform::Audio::musicVolume(), 0.0f);
    EXPECT_FALSE(Platform::Haptics::enabled());
    EXPECT_EQ(Platform::DisplaySettings::quality(), Platform::Quality::Low);
    EXPECT_FLOAT_EQ(Platform::FindObjectOfType<Platform::Joystick>()->radius, 0.2f);
}

TEST_F(SettingsMenuTest, DamagedValuesReadAsDefaults) {
    StartRun();
    Platform::PreferenceStore& store = Platform::PreferenceStore::Default();
    // Each value is bad in its own way: a volume out of range, a cap that is not on offer, and a
    // string under an integer key. Load reads the store directly, so no scene is needed.
    store.SetInt(GameSettings::EFFECTS_VOLUME_KEY, 250);
    store.SetInt(GameSettings::FRAME_CAP_KEY, 45);
    store.SetString(GameSettings::JOYSTICK_SIZE_KEY, "big");
    EXPECT_EQ(GameSettings::Load(), GameSettings{});
}

TEST_F(SettingsMenuTest, WithdrawingConsentReachesTheServiceAndTheNextLaunchAsksAgain) {
    SettingsMenu& menu = Boot();
    menu.Show();
    ASSERT_TRUE(menu.withdrawButton->Click());
    EXPECT_EQ(Consent().GdprAccepted(), ConsentStatus::Denied);
    EXPECT_EQ(Consent().AgeRestrictedAccepted(), ConsentStatus::Denied);
    EXPECT_NE(menu.consentText->text().find("Data processing: denied"), std::string::npos);
    QuitRun();

    // Boot would accept the popup as soon as it showed, so this run is stepped by hand and stops
    // while the question is still open.
    StartRun();
    LoadLoadingScene();
    world().StepSeconds(1.5);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(Popup()->gameObject().activeInHierarchy());
}

TEST_F(SettingsMenuTest, StartOverAsksOnceMore) {
    SettingsMenu& menu = Boot();
    menu.Show();
    // The first click only switches the label to the confirmation text; Main has to stay the
    // active scene.
    menu.startOverButton->Click();
    EXPECT_EQ(menu.startOverButton->label, SettingsMenu::START_OVER_CONFIRM_LABEL);
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().name, "Main");
}

}  // namespace
