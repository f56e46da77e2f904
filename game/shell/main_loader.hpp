#pragma once
// The boot loader of the loading scene (build index 0): walks the loading bar from 10 % to 100 %
// while it reloads the saved game, gates on the user's GDPR consent, starts play-time analytics,
// pauses briefly and loads the main scene. Levels never come back here, so it runs once per app
// start. It has no operations: it starts by itself with the scene.
//
// The sequence (game time), started before the scene's first frame:
//   10 %, the save manager's Reload, 1 s, 50 %,
//   the consent gate: when GDPR is not Accepted the popup is shown with `OnAcceptGDPR` as its
//     continue action; the loader then waits (tested at once, then once per frame) until GDPR
//     reads Accepted; there is no other way on,
//   Analytics.Initialize, 60 %, a pause drawn from `randomDelay`, 80 %, a fresh pause, 100 %,
//   the level of the saved progress is loaded (game_progress.hpp), or the scene named `mainScene`
//   when none is recorded.
// With consent on record the whole walk takes 3 to 4 s with the default pauses.
//
// Every progress step is also written to the log's debug channel as "MainLoader: Loading 10%" (and
// the popup as "MainLoader: Waiting for consent"), so that runs without a screen can follow the boot.
// The framework core must be booted before the loader starts (the scene's CoreBehaviour comes
// first); without one the save is not reloaded, and without a consent service the gate cannot
// open: both are logged as errors. A reload that fails is logged and the loader goes on with the
// game as it stands in memory: a loading bar must never freeze.

#include <string>
#include <string_view>

#include "framework/numbers/min_max.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/sequence.hpp"

namespace Platform {
class TextLabel;
}  // namespace Platform

namespace Game {

class Analytics;
class FillBarUI;
class GDPRPopup;

class MainLoader : public Platform::Component {
public:
    static constexpr std::string_view LOG_TAG = "MainLoader";
    static constexpr std::string_view PROGRESS_PATTERN = "0%";

    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<FillBarUI> loadingBar;
    Platform::Ref<Platform::TextLabel> loadingProgressText;
    Platform::Ref<Analytics> analytics;
    Platform::Ref<GDPRPopup> gdprPopup;
    std::string mainScene;
    Fennowcraft::MinMaxFloat randomDelay{1.0f, 1.5f};

    // The last progress shown (0 before the sequence starts).
    float Progress() const { return _progress; }

    void VisitFields(Platform::FieldVisitor& visitor) override;
    void Start() override;

private:
    static Platform::Sequence Load(Platform::Ref<MainLoader> self);
    void UpdateLoadingProgress(float progress);
    static void ReloadSave();
    // Shows the popup when GDPR is not on record; false when no consent service can be asked.
    bool AskForConsentIfMissing();
    static void OnAcceptGDPR();
    static bool GdprAccepted();

    float _progress = 0.0f;
};

}  // namespace Game
