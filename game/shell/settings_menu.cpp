/*
 * Keeps one copy of the player's settings and ties it to the widgets of the settings screen.
 * Awake() loads the copy and listens for the pause menu's request, Start() wires the widgets, and
 * each edit then goes through Changed(), which saves, applies and redraws. Closing runs the other
 * way: the back button only tells PauseMenu, and Update() hides the screen once the pause menu no
 * longer has its settings open. Handlers reach the menu through a Ref and do nothing when it gives
 * null.
 */
#include "game/shell/settings_menu.hpp"

#include <cmath>

#include "framework/consent/user_consent_service.hpp"
#include "framework/core/core.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "game/level/pause_menu.hpp"
#include "game/shell/game_progress.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::SettingsMenu, "SettingsMenu")

namespace Game {

using namespace Platform;
using Fennowcraft::UserConsent::ConsentStatus;
using Fennowcraft::UserConsent::ConsentTypes;
using Fennowcraft::UserConsent::UserConsentService;

namespace {

// Percent("Music", 0, true) gives "Music: off", while Percent("Dead zone", 0, false) gives "Dead
// zone: 0%", because zero is an ordinary setting there.
std::string Percent(std::string_view name, int value, bool offAtZero) {
    std::string text(name);
    text += ": ";
    text += offAtZero && value == 0 ? std::string("off") : std::to_string(value) + "%";
    return text;
}

std::string_view StatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Accepted:
            return "accepted";
        case ConsentStatus::Denied:
            return "denied";
        case ConsentStatus::Undefined:
            return "not answered";
    }
    // Reached only when the status holds a value that none of the cases names; it then reads as
    // unanswered.
    return "not answered";
}

}  // namespace

bool SettingsMenu::IsShown() const {
    const GameObject* s = screen.Get();
    return s != nullptr && s->activeInHierarchy();
}

void SettingsMenu::Awake() {
    DontDestroyOnLoad(gameObject());
    _settings = GameSettings::Load();
    const Ref<SettingsMenu> self(this);
    // The token is kept so that OnDestroy() can take this handler off the shared event again.
    _requestToken = PauseMenu::SettingsRequested().Add([self] {
        if (SettingsMenu* menu = self.Get()) menu->Show();
    });
    if (GameObject* s = screen.Get()) s->SetActive(false);
}

void SettingsMenu::OnDestroy() { PauseMenu::SettingsRequested().Remove(_requestToken); }

void SettingsMenu::Start() {
    const Ref<SettingsMenu> self(this);
    // Binds one slider to one integer member of the settings; an unset reference is skipped. The
    // range goes in before the value, so the value is set against its own limits. The listener is
    // added last, so filling in the stored value cannot come back through Changed() and save. It
    // copies self and field because it outlives this call.
    auto slider = [&](const Ref<Slider>& ref, int GameSettings::*field, int low, int high) {
        if (Slider* s = ref.Get()) {
            s->SetWholeNumbers(true);
            s->SetMinValue(static_cast<float>(low));
            s->SetMaxValue(static_cast<float>(high));
            s->SetValue(static_cast<float>(_settings.*field));
            s->OnValueChanged.Add([self, field](float value) {
                SettingsMenu* menu = self.Get();
                if (menu == nullptr) return;
                // Rounds instead of truncating: a slider value of 29.999998 is stored as 30, where
                // a plain cast would give 29.
                menu->_settings.*field = static_cast<int>(std::lround(value));
                menu->Changed();
            });
        }
    };
    slider(musicSlider, &GameSettings::musicVolume, 0, 100);
    slider(effectsSlider, &GameSettings::effectsVolume, 0, 100);
    slider(joystickSizeSlider, &GameSettings::joystickSize, 6, 24);
    slider(deadZoneSlider, &GameSettings::joystickDeadZone, 0, 50);

    // The action is a plain function pointer, so the lambdas passed below cannot capture anything;
    // they work on the menu handed to them when the click arrives.
    auto button = [&](const Ref<Button>& ref, void (*act)(SettingsMenu&)) {
        if (Button* b = ref.Get()) {
            b->OnClick.Add([self, act] {
                if (SettingsMenu* menu = self.Get()) act(*menu);
            });
        }
    };
    button(vibrationButton, [](SettingsMenu& m) {
        m._settings.vibration = !m._settings.vibration;
        m.Changed();
    });
    button(frameCapButton, [](SettingsMenu& m) {
        int& cap = m._settings.frameCap;
        // Cycles 30, 60, 0 and back to 30, where 0 means the display's own rate. A stored cap
        // outside this cycle, such as 45, goes to 30 on the first tap.
        cap = cap == 30 ? 60 : cap == 60 ? 0 : 30;
        m.Changed();
    });
    button(qualityButton, [](SettingsMenu& m) {
        using Platform::Quality;
        Quality& quality = m._settings.quality;
        quality = quality == Quality::Auto  ? Quality::Low
                  : quality == Quality::Low ? Quality::High
                                            : Quality::Auto;
        m.Changed();
    });
    button(withdrawButton, [](SettingsMenu& m) { m.WithdrawConsent(); });
    button(startOverButton, [](SettingsMenu& m) { m.StartOver(); });
    button(backButton, [](SettingsMenu&) { PauseMenu::SettingsClosed(); });
    _settings.Apply();
    Refresh();
}

void SettingsMenu::Update() {
    // Every new scene gets the stored settings (its joystick comes with the scene's defaults).
    if (const int handle = SceneManager::GetActiveScene().handle; handle != _sceneHandle) {
        _sceneHandle = handle;
        _settings.Apply();
    }
    // The pause menu is polled rather than listened to, so the screen also closes when the level
    // goes away and takes its pause menu with it.
    const PauseMenu* pause = PauseMenu::Current();
    if (IsShown() && (pause == nullptr || !pause->SettingsOpen())) {
        if (GameObject* s = screen.Get()) s->SetActive(false);
        _confirmStartOver = false;
    }
}

// Runs when the pause menu asks for the settings. The screen stays up only while PauseMenu reports
// its settings open; otherwise the next Update() hides it again. Resetting the confirmation means
// each opening needs both taps to start over.
void SettingsMenu::Show() {
    _confirmStartOver = false;
    if (GameObject* s = screen.Get()) s->SetActive(true);
    Refresh();
}

void SettingsMenu::Changed() {
    _settings.Save();
    _settings.Apply();
    Refresh();
}

// Rewrites the texts from _settings and the consent service. Slider positions are left alone, so a
// redraw started by dragging a slider does not feed back into it. Each widget is optional, and an
// unset one is skipped.
void SettingsMenu::Refresh() {
    if (TextLabel* l = musicLabel.Get()) l->SetText(Percent("Music", _settings.musicVolume, true));
    if (TextLabel* l = effectsLabel.Get()) l->SetText(Percent("Effects", _settings.effectsVolume, true));
    if (TextLabel* l = joystickSizeLabel.Get())
        l->SetText(Percent("Joystick size", _settings.joystickSize, false));
    if (TextLabel* l = deadZoneLabel.Get())
        l->SetText(Percent("Dead zone", _settings.joystickDeadZone, false));
    if (Button* b = vibrationButton.Get())
        b->label = _settings.vibration ? "Vibration: on" : "Vibration: off";
    if (Button* b = frameCapButton.Get()) {
        b->label = _settings.frameCap == 0 ? std::string("Frame cap: display")
                                           : "Frame cap: " + std::to_string(_settings.frameCap);
    }
    if (Button* b = qualityButton.Get())
        b->label = "Quality: " + std::string(Platform::QualityName(_settings.quality));
    if (Button* b = startOverButton.Get()) {
        b->label = std::string(_confirmStartOver ? START_OVER_CONFIRM_LABEL : START_OVER_LABEL);
    }
    if (TextLabel* l = consentText.Get()) {
        const UserConsentService* consent = Fennowcraft::Core::GetService<UserConsentService>();
        // Built in a member string so that its buffer can be reused from one redraw to the next.
        _scratch = "Privacy\nData processing: ";
        _scratch += consent != nullptr ? StatusName(consent->GdprAccepted()) : "unknown";
        _scratch += "\nAge restriction: ";
        _scratch += consent != nullptr ? StatusName(consent->AgeRestrictedAccepted()) : "unknown";
        l->SetText(_scratch);
    }
}

void SettingsMenu::WithdrawConsent() {
    UserConsentService* consent = Fennowcraft::Core::GetService<UserConsentService>();
    // Without the consent service nothing is changed, and the game is not saved either.
    if (consent == nullptr) return;
    consent->SetConsentStatus(ConsentTypes::GDPR, false);
    consent->SetConsentStatus(ConsentTypes::AgeRestricted, false);
    // Kept at once: the next launch asks again even if this one ends without a save.
    if (Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current()) manager->SaveGame();
    Refresh();
}

// Needs two taps. The first only arms _confirmStartOver and swaps the button's label; the second
// clears the flag, hides the screen and resets the progress. Show() and the closing branch of
// Update() disarm it, so a first tap does not carry over to a later visit.
void SettingsMenu::StartOver() {
    if (!_confirmStartOver) {
        _confirmStartOver = true;
        Refresh();
        return;
    }
    _confirmStartOver = false;
    // Hidden before the reset, so whatever the reset sets off finds this screen already closed.
    if (GameObject* s = screen.Get()) s->SetActive(false);
    GameProgress::Instance().StartOver();
    Refresh();
}

// Exposes the widget references under their field names; a new reference has to be added here to
// be visited. The settings values are absent because Awake() gets them from GameSettings::Load().
void SettingsMenu::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("screen", screen);
    visitor.Field("musicSlider", musicSlider);
    visitor.Field("musicLabel", musicLabel);
    visitor.Field("effectsSlider", effectsSlider);
    visitor.Field("effectsLabel", effectsLabel);
    visitor.Field("joystickSizeSlider", joystickSizeSlider);
    visitor.Field("joystickSizeLabel", joystickSizeLabel);
    visitor.Field("deadZoneSlider", deadZoneSlider);
    visitor.Field("deadZoneLabel", deadZoneLabel);
    visitor.Field("vibrationButton", vibrationButton);
    visitor.Field("frameCapButton", frameCapButton);
    visitor.Field("qualityButton", qualityButton);
    visitor.Field("consentText", consentText);
    visitor.Field("withdrawButton", withdrawButton);
    visitor.Field("startOverButton", startOverButton);
    visitor.Field("backButton", backButton);
}

}  // namespace Game
