/*
 * Turns clicks, keys and app events into three states: play, paused, and paused with the settings
 * open. `_paused` and `_settingsOpen` hold the state, and ShowScreen brings the scene's objects
 * into line with it, so the flags change first. Awake publishes the menu for the static calls, and
 * Start wires the buttons.
 */
#include "game/level/pause_menu.hpp"

#include "game/level/level_controller.hpp"
#include "platform/core/run_state.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/app_identity.hpp"

ZH_REGISTER_TYPE(Game::PauseMenu, "PauseMenu")

namespace Game {

using namespace Platform;

namespace {

Ref<PauseMenu>& CurrentMenu() {
    static Ref<PauseMenu> menu;
    return menu;
}

bool OnDesktop() {
    const RuntimePlatform platform = AppIdentity::Platform();
    return platform == RuntimePlatform::Linux || platform == RuntimePlatform::Windows ||
           platform == RuntimePlatform::MacOS;
}

// The handler holds a Ref, not a raw pointer, so a click that comes after the menu is gone does
// nothing.
void Bind(const Ref<Button>& button, const Ref<PauseMenu>& self, void (PauseMenu::*action)()) {
    if (Button* b = button.Get()) {
        b->OnClick.Add([self, action] {
            if (PauseMenu* menu = self.Get()) (menu->*action)();
        });
    }
}

}  // namespace

PauseMenu* PauseMenu::Current() { return CurrentMenu().Get(); }

bool PauseMenu::IsGamePaused() {
    const PauseMenu* menu = Current();
    return menu != nullptr && menu->IsPaused();
}

Event<>& PauseMenu::SettingsRequested() {
    static Event<> requested;
    return requested;
}

namespace {
// Both function statics outlive a scene, so the reset empties them; otherwise the next run would
// begin with the old menu and old listeners.
const RunState::Reset RESET_MENU{[] {
    CurrentMenu().Reset();
    PauseMenu::SettingsRequested().Clear();
}};
}  // namespace

void PauseMenu::SettingsClosed() {
    PauseMenu* menu = Current();
    // A late or repeated call ends here, since Resume has already cleared the flag.
    if (menu == nullptr || !menu->_settingsOpen) return;
    menu->_settingsOpen = false;
    if (menu->_paused) menu->ShowScreen(true);
}

void PauseMenu::Awake() { CurrentMenu() = Ref<PauseMenu>(this); }

void PauseMenu::Start() {
    const Ref<PauseMenu> self(this);
    Bind(pauseButton, self, &PauseMenu::Pause);
    Bind(resumeButton, self, &PauseMenu::Resume);
    Bind(settingsButton, self, &PauseMenu::OpenSettings);
    if (Button* b = restartButton.Get()) {
        b->OnClick.Add([self] {
            PauseMenu* menu = self.Get();
            if (menu == nullptr) return;
            // Resuming first puts the time scale back before the level restarts, so the restart
            // does not begin at scale 0.
            menu->Resume();
            if (LevelController* level = LevelController::Instance()) level->RestartLevel();
        });
    }
    if (Button* b = quitButton.Get()) {
        b->gameObject().SetActive(OnDesktop());
        b->OnClick.Add([] {
            if (Engine* engine = Engine::TryCurrent()) engine->Quit();
        });
    }
    ShowScreen(false);
}

void PauseMenu::Update() {
    if (!Input::GetKeyDown(Key::Escape) && !Input::GetKeyDown(Key::Back)) return;
    // Tested before `_paused`, which is also true here: from the settings, one press shows the
    // pause screen and a second resumes.
    if (_settingsOpen) {
        SettingsClosed();
    } else if (_paused) {
        Resume();
    } else {
        Pause();
    }
}

void PauseMenu::Pause() {
    // A second pass would save the 0 set below as the scale to return to. It also keeps a focus
    // loss from showing the pause screen over open settings.
    if (_paused) return;
    _savedTimeScale = Time::timeScale();
    Time::SetTimeScale(0.0f);
    _paused = true;
    ShowScreen(true);
}

void PauseMenu::Resume() {
    if (!_paused) return;
    // The settings screen watches `SettingsOpen` and goes with the pause.
    _settingsOpen = false;
    _paused = false;
    Time::SetTimeScale(_savedTimeScale);
    ShowScreen(false);
}

void PauseMenu::OpenSettings() {
    if (!_paused) Pause();
    // Set before the event, so listeners already read SettingsOpen() as true.
    _settingsOpen = true;
    ShowScreen(false);
    SettingsRequested().Invoke();
}

// `shown` rules the pause screen alone; the pause button and play widgets follow `_paused`. With
// the settings open, `shown` is false and the widgets still stay hidden.
void PauseMenu::ShowScreen(bool shown) {
    if (GameObject* screen = pauseScreen.Get()) screen->SetActive(shown);
    // While paused the button would only pause again.
    if (Button* b = pauseButton.Get()) b->gameObject().SetActive(!_paused);
    for (const Ref<GameObject>& widget : playScreen) {
        if (GameObject* object = widget.Get()) object->SetActive(!_paused);
    }
}

void PauseMenu::OnApplicationFocus(bool focused) {
    if (!focused) Pause();
}

void PauseMenu::OnApplicationPause(bool paused) {
    if (paused) Pause();
}

void PauseMenu::OnDestroy() {
    // The time scale is global: a level left while paused from 0.5 hands on 0.5, not 0.
    if (_paused) Time::SetTimeScale(_savedTimeScale);
    _paused = false;
}

void PauseMenu::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("pauseButton", pauseButton);
    visitor.Field("pauseScreen", pauseScreen);
    visitor.Field("resumeButton", resumeButton);
    visitor.Field("restartButton", restartButton);
    visitor.Field("settingsButton", settingsButton);
    visitor.Field("quitButton", quitButton);
    visitor.Field("playScreen", playScreen);
}

}  // namespace Game
