/*
 * Runs the boot as one sequence that Start launches and that suspends at its waits. It reloads the
 * save, holds at the consent gate, and then asks the saved progress which scene to load. The popup
 * and the gate are linked only through the consent service: accepting writes the status there, and
 * the sequence polls it. The reload comes first because consent is itself kept in the saved game,
 * so a returning player can pass the gate without being asked.
 */
#include "game/shell/main_loader.hpp"

#include <exception>
#include <string>

#include "framework/consent/user_consent_service.hpp"
#include "framework/core/core.hpp"
#include "framework/log/dev_log.hpp"
#include "game/level/fill_bar_ui.hpp"
#include "game/shell/analytics.hpp"
#include "game/shell/game_progress.hpp"
#include "game/shell/gdpr_popup.hpp"
#include "platform/audio/audio.hpp"
#include "platform/format/format.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/text_label.hpp"

ZH_REGISTER_TYPE(Game::MainLoader, "MainLoader")

namespace Game {

using Fennowcraft::Core;
using Fennowcraft::UserConsent::ConsentStatus;
using Fennowcraft::UserConsent::ConsentTypes;
using Fennowcraft::UserConsent::UserConsentService;

namespace {

// The running consent service, without the error lines a lookup logs when there is none: the
// gate asks once per frame.
UserConsentService* RunningConsentService() {
    // A missing core and a core without its service list both give null, which the gate reads as
    // not accepted.
    Core* core = Core::Instance().Get();
    if (core == nullptr || core->Services() == nullptr) return nullptr;
    for (Fennowcraft::IFennowService* service : core->Services()->Services()) {
        if (auto* consent = dynamic_cast<UserConsentService*>(service)) return consent;
    }
    return nullptr;
}

}  // namespace

// The progress value is left out because it is runtime state that the sequence sets, not scene
// data.
void MainLoader::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("loadingBar", loadingBar);
    visitor.Field("loadingProgressText", loadingProgressText);
    visitor.Field("analytics", analytics);
    visitor.Field("gdprPopup", gdprPopup);
    visitor.Field("mainScene", mainScene);
    visitor.Field("randomDelay", randomDelay);
}

void MainLoader::Start() {
    Platform::Audio::PlayMusic(Platform::MusicMood::Loading);
    StartSequence(Load(Platform::Ref<MainLoader>(this)));
}

// Static, with a Ref in place of a plain this pointer, because the loader can be destroyed while
// the sequence is suspended. That is why self is tested after each wait before it is used again; a
// new wait needs the same test.
Platform::Sequence MainLoader::Load(Platform::Ref<MainLoader> self) {
    self->UpdateLoadingProgress(0.1f);
    ReloadSave();
    co_await Platform::WaitForSeconds(1.0f);
    if (!self) co_return;

    self->UpdateLoadingProgress(0.5f);
    if (!self->AskForConsentIfMissing()) {
        // No service to ask: the gate stays shut (only a recorded acceptance opens it).
        Fennowcraft::DevLog::LogError(LOG_TAG,
                                      "No user consent service is running: the consent gate cannot open");
    }
    // Polls the recorded status instead of waiting for the popup. Consent already on record passes
    // at once, and a popup that goes away without recording an acceptance does not open the gate.
    co_await Platform::WaitUntil([] { return GdprAccepted(); });
    if (!self) co_return;

    // Placed after the gate so that play-time analytics is not initialized here before GDPR is
    // accepted. A missing component costs only the counting; the boot goes on.
    if (Analytics* playTime = self->analytics.Get()) {
        playTime->Initialize();
    } else {
        Fennowcraft::DevLog::LogError(LOG_TAG, "No Analytics component is set: play time is not counted");
    }
    self->UpdateLoadingProgress(0.6f);
    co_await Platform::WaitForSeconds(self->randomDelay.GetRandom());
    if (!self) co_return;

    self->UpdateLoadingProgress(0.8f);
    co_await Platform::WaitForSeconds(self->randomDelay.GetRandom());
    if (!self) co_return;

    self->UpdateLoadingProgress(1.0f);
    // The saved progress picks the level (the main scene when none is recorded).
    const std::string scene = GameProgress::Instance().Continue(self->mainScene);
    // Continue must come before this call for more than the name: it also subscribes to level
    // starts and sets the carried state that the loaded level begins with.
    if (!Platform::SceneManager::LoadScene(std::string_view(scene))) {
        Fennowcraft::DevLog::LogError(LOG_TAG, "The main scene \"" + scene + "\" cannot be loaded");
    }
}

// The label and the bar are both optional, and an empty reference is skipped. The label and the
// log share one text, in which the percent pattern turns 0.1 into 10%.
void MainLoader::UpdateLoadingProgress(float progress) {
    _progress = progress;
    const std::string text = Platform::ToString(Platform::FormatArg(progress), PROGRESS_PATTERN);
    if (Platform::TextLabel* label = loadingProgressText.Get()) label->SetText(text);
    if (FillBarUI* bar = loadingBar.Get()) bar->SetProgress01(progress);
    Platform::Log::Debug(LOG_TAG, "Loading " + text);
}

void MainLoader::ReloadSave() {
    if (Core* core = Core::Instance().Get()) {
        // A reload that fails leaves the game as it is in memory; the loader goes on, since
        // nothing else would ever move the player past the loading bar.
        try {
            core->save.Reload();
        } catch (const std::exception& error) {
            Fennowcraft::DevLog::LogException(LOG_TAG, error);
        }
    } else {
        Fennowcraft::DevLog::LogError(LOG_TAG, "No Core is running: the saved game cannot be reloaded");
    }
}

// True means that a service exists, not that consent was given: it is returned for consent on
// record, for a popup just shown, and for a missing popup, which logs its own error.
bool MainLoader::AskForConsentIfMissing() {
    UserConsentService* consent = RunningConsentService();
    if (consent == nullptr) return false;
    if (consent->GdprAccepted() == ConsentStatus::Accepted) return true;
    GDPRPopup* popup = gdprPopup.Get();
    if (popup == nullptr) {
        Fennowcraft::DevLog::LogError(LOG_TAG, "No consent popup is set: consent cannot be asked");
        return true;
    }
    // Showing the hidden popup creates it and binds its button. The action is stored straight
    // afterwards in the same call, before a click can be handled.
    popup->gameObject().SetActive(true);
    popup->SetUpContinueListener(&MainLoader::OnAcceptGDPR);
    Platform::Log::Debug(LOG_TAG, "Waiting for consent");
    return true;
}

// Static, so the stored action holds no pointer to the loader and stays valid if the loader is
// gone by the time of the click.
void MainLoader::OnAcceptGDPR() {
    UserConsentService* consent = RunningConsentService();
    if (consent == nullptr) {
        Fennowcraft::DevLog::LogError(LOG_TAG,
                                      "No user consent service is running: the consent is not recorded");
        return;
    }
    // One click records both consents, although the gate itself tests GDPR alone. The sequence
    // sees the change at its next poll.
    consent->SetConsentStatus(ConsentTypes::GDPR, true);
    consent->SetConsentStatus(ConsentTypes::AgeRestricted, true);
}

bool MainLoader::GdprAccepted() {
    const UserConsentService* consent = RunningConsentService();
    return consent != nullptr && consent->GdprAccepted() == ConsentStatus::Accepted;
}

}  // namespace Game
