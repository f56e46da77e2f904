#pragma once
// Play-time analytics: counts the player's accumulated play time across app runs and reports
// each of the first ten whole minutes once to the analytics SDK ("firstTimeMinutes" with the
// integer parameter "minute"), in increasing order; a minute the count jumps over (after loading
// a saved time) is never reported. It also reports app activation when it starts and whenever
// the app returns from the background.
//
// Lives in the loading scene and survives every later scene load. Counts real (unscaled) frame
// time from its first frame, except while the level's pause screen is up; `Initialize` (called
// once by the boot loader, after consent) hands the count to the saved game, whose "Minutes"
// record then replaces it.
//
// A minute is retried every frame until the SDK accepts it: nothing is lost while the SDK
// starts. The record is written on every save (it is always dirty).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/i_save_data_handler.hpp"
#include "platform/scene/component.hpp"

namespace Fennowcraft {
class SaveGameManager;
}

namespace Game {

class Analytics : public Platform::Component, public Fennowcraft::ISaveDataHandler {
public:
    static constexpr std::string_view SAVE_DATA_KEY = "Minutes";
    static constexpr std::int32_t SAVE_DATA_VERSION = 1;
    static constexpr std::string_view FIRST_TIME_MINUTES_EVENT = "firstTimeMinutes";
    static constexpr std::string_view MINUTE_PARAMETER = "minute";
    static constexpr int LAST_REPORTED_MINUTE = 10;
    static constexpr std::string_view LOG_CATEGORY = "Analytics";

    // Accumulated play time in seconds.
    float currentTime = 0.0F;
    // The highest minute already reported; 0 when none.
    std::int32_t lastMinuteSent = 0;

    void VisitFields(Platform::FieldVisitor& visitor) override;

    // Registers the record with the running Core's save manager (which loads the stored record,
    // or starts a fresh one, at once when the save is loaded), then reports app activation,
    // starting the SDK first when it is not initialised yet. Without a save manager the error is
    // logged and only the SDK step runs.
    void Initialize();

    // --- Save-data handler -------------------------------------------------------------------
    std::string SaveDataKey() const override { return std::string(SAVE_DATA_KEY); }
    std::int32_t SaveDataVersion() const override { return SAVE_DATA_VERSION; }
    // Always true; setting it has no effect.
    bool IsDirtySaveData() const override { return true; }
    void SetIsDirtySaveData(bool) override {}
    void CreateNewSaveData() override;
    std::optional<std::string> GetSaveData() override;
    // A record that cannot be read counts as no record (totals 0); a readable one with a bad
    // member keeps its other member (see MinutesSaveData::FromJson).
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) override;
    // The same when a record is given; nothing when none is.
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) override;

    // --- Lifecycle ---------------------------------------------------------------------------
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    // Hands the record to a keeper that outlives the component, so that the save manager never
    // holds a destroyed handler and the counted time is still saved.
    void OnDestroy() override;

private:
    // Sends one minute event; false (nothing sent) while the SDK is not initialised.
    bool LogFirstTimeMinutesEvent(int minute);
    static void ReportActivation();
};

}  // namespace Game
