#pragma once
// The level's pause: the HUD's pause button, Escape on a keyboard and a phone's Back key stop the
// game and show the pause screen with "Resume", "Restart level", "Settings" and, on desktop,
// "Quit". The app losing focus or going to the background pauses it too (only the player
// resumes).
//
// Contract:
// - Pausing sets the time scale to 0 and remembers the one in force; resuming puts that one back
//   (a level's 1, or whatever an effect had set), so nothing that runs on game time moves while
//   paused and everything goes on where it stopped. Pausing twice keeps the first scale.
// - While paused the pause screen's blocker takes every finger, so a lift there is no game action
//   (the buttons still work).
// - Escape or Back: on the settings screen, back to the pause screen; on the pause screen,
//   resume; in play, pause.
// - "Settings" hides the pause screen and raises `SettingsRequested`; whoever shows the settings
//   calls `SettingsClosed` when the player leaves them, and the pause screen shows again. The
//   settings screen stays up only while `SettingsOpen()` of the current menu reads true.
// - "Restart level" resumes and restarts through the level controller; "Quit" asks the engine to
//   quit (the game is saved on the way out).
// - The scene going away while paused puts the time scale back.
// - The play screen's widgets (`playScreen`: the kill text, the level name, the bars) hide while
//   paused, so that neither the pause screen nor the settings over it is drawn through.
//
// `IsGamePaused` is process-wide: play-time counting and bots read it.

#include <vector>

#include "platform/core/event.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/ui/button.hpp"

namespace Game {

class PauseMenu : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::Button> pauseButton;
    Platform::Ref<Platform::GameObject> pauseScreen;
    Platform::Ref<Platform::Button> resumeButton;
    Platform::Ref<Platform::Button> restartButton;
    Platform::Ref<Platform::Button> settingsButton;
    Platform::Ref<Platform::Button> quitButton;
    std::vector<Platform::Ref<Platform::GameObject>> playScreen;

    void Pause();
    void Resume();
    void OpenSettings();
    bool IsPaused() const { return _paused; }
    bool SettingsOpen() const { return _settingsOpen; }
    // The time scale that resuming puts back.
    float SavedTimeScale() const { return _savedTimeScale; }

    // The current level's pause menu, or nullptr.
    static PauseMenu* Current();
    static bool IsGamePaused();
    // Raised when the player asks for the settings from the pause screen.
    static Platform::Event<>& SettingsRequested();
    // The settings were left: back to the pause screen (while paused).
    static void SettingsClosed();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void ShowScreen(bool shown);

    bool _paused = false;
    bool _settingsOpen = false;
    float _savedTimeScale = 1.0f;
};

}  // namespace Game
