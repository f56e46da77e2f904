#pragma once
// The settings screen, opened from the pause screen: music and effects volume (0 is off),
// vibration, the joystick's size and dead zone, the frame-rate cap (30, 60, the display's),
// graphics quality (low, high), "Privacy" (both consents with their state, "Withdraw consent",
// the privacy and terms links), "Start over" (asks once more before it clears the progress) and
// "Back".
//
// Contract:
// - Every change is stored at once under the settings' own keys (game_settings.hpp) and applied
//   at once where it can be (effects volume, joystick); the stored values are applied at start
//   and to every scene loaded later, so they last across launches.
// - "Withdraw consent" sets both consents to denied through the consent service and saves the
//   game, so the next launch asks again (the loader opens only on an accepted GDPR consent).
// - The screen shows while the level's pause menu has its settings open (`PauseMenu`); "Back" and
//   Escape go back to the pause screen.
// - Lives in the loading scene and survives every scene load, like the analytics.

#include <string>

#include "game/shell/game_settings.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text_label.hpp"

namespace Game {

class SettingsMenu : public Platform::Component {
public:
    static constexpr std::string_view START_OVER_LABEL = "Start over";
    static constexpr std::string_view START_OVER_CONFIRM_LABEL = "Tap again: lose your progress";

    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::GameObject> screen;
    Platform::Ref<Platform::Slider> musicSlider;
    Platform::Ref<Platform::TextLabel> musicLabel;
    Platform::Ref<Platform::Slider> effectsSlider;
    Platform::Ref<Platform::TextLabel> effectsLabel;
    Platform::Ref<Platform::Slider> joystickSizeSlider;
    Platform::Ref<Platform::TextLabel> joystickSizeLabel;
    Platform::Ref<Platform::Slider> deadZoneSlider;
    Platform::Ref<Platform::TextLabel> deadZoneLabel;
    Platform::Ref<Platform::Button> vibrationButton;
    Platform::Ref<Platform::Button> frameCapButton;
    Platform::Ref<Platform::Button> qualityButton;
    Platform::Ref<Platform::TextLabel> consentText;
    Platform::Ref<Platform::Button> withdrawButton;
    Platform::Ref<Platform::Button> startOverButton;
    Platform::Ref<Platform::Button> backButton;

    const GameSettings& Current() const { return _settings; }
    bool IsShown() const;
    void Show();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void Changed();
    void Refresh();
    void WithdrawConsent();
    void StartOver();

    GameSettings _settings;
    bool _confirmStartOver = false;
    int _sceneHandle = -1;
    Platform::EventToken _requestToken;
    std::string _scratch;
};

}  // namespace Game
