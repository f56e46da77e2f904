#include "game/shell/analytics.hpp"

#include <cmath>

#include "framework/log/dev_log.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "game/level/pause_menu.hpp"
#include "game/shell/minutes_save_data.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"

ZH_REGISTER_TYPE(Game::Analytics, "Analytics", Fennowcraft::ISaveDataHandler)

namespace Game {

namespace {

// Takes over the "Minutes" record from a destroyed `Analytics`: holds its last totals and goes
// on saving and reloading them like the component did. One per process; it is never destroyed
// while a save manager could use it.
class RetiredMinutes final : public Fennowcraft::ISaveDataHandler {
public:
    MinutesSaveData data;

    std::string SaveDataKey() const override { return std::string(Analytics::SAVE_DATA_KEY); }
    std::int32_t SaveDataVersion() const override { return Analytics::SAVE_DATA_VERSION; }
    bool IsDirtySaveData() const override { return true; }
    void SetIsDirtySaveData(bool) override {}
    void CreateNewSaveData() override { data = {}; }
    std::optional<std::string> GetSaveData() override { return data.ToJson(); }
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) override {
        data = loaded.data ? MinutesSaveData::FromJson(*loaded.data).value_or(MinutesSaveData{})
                           : MinutesSaveData{};
    }
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) override {
        if (loaded) LoadSaveDataWrapper(*loaded);
    }
};

RetiredMinutes& Keeper() {
    static RetiredMinutes keeper;
    return keeper;
}

}  // namespace

void Analytics::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("currentTime", currentTime);
    visitor.Field("lastMinuteSent", lastMinuteSent);
}

void Analytics::Awake() { Platform::DontDestroyOnLoad(gameObject()); }

void Analytics::Update() {
    // The pause screen is no play time.
    if (PauseMenu::IsGamePaused()) return;
    currentTime += Platform::Time::unscaledDeltaTime();
    // Compared as a float first: a huge or damaged time must not reach the integer conversion.
    const float minutes = std::floor(currentTime / 60.0F);
    if (!(minutes >= 1.0F && minutes <= static_cast<float>(LAST_REPORTED_MINUTE))) return;
    const int minute = static_cast<int>(minutes);
    if (lastMinuteSent < minute && LogFirstTimeMinutesEvent(minute)) lastMinuteSent = minute;
}

bool Analytics::LogFirstTimeMinutesEvent(int minute) {
    // Checked first so that a frame waiting for the SDK builds no parameters.
    if (!Platform::AnalyticsSdk::IsInitialized()) return false;
    return Platform::AnalyticsSdk::LogAppEvent(FIRST_TIME_MINUTES_EVENT, std::nullopt,
                                               {{std::string(MINUTE_PARAMETER), minute}});
}

void Analytics::Initialize() {
    if (Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current()) {
        manager->RegisterSaveGameHandler(*this);
    } else {
        Fennowcraft::DevLog::LogError(LOG_CATEGORY, "No save manager is running: play time is not kept");
    }
    ReportActivation();
}

void Analytics::OnApplicationPause(bool paused) {
    if (!paused) ReportActivation();
}

void Analytics::ReportActivation() {
    if (Platform::AnalyticsSdk::IsInitialized()) {
        Platform::AnalyticsSdk::ActivateApp();
    } else {
        Platform::AnalyticsSdk::Initialize([] { Platform::AnalyticsSdk::ActivateApp(); });
    }
}

void Analytics::CreateNewSaveData() {
    currentTime = 0.0F;
    lastMinuteSent = 0;
}

std::optional<std::string> Analytics::GetSaveData() {
    return MinutesSaveData{currentTime, lastMinuteSent}.ToJson();
}

void Analytics::LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) {
    const MinutesSaveData data =
        loaded.data ? MinutesSaveData::FromJson(*loaded.data).value_or(MinutesSaveData{}) : MinutesSaveData{};
    lastMinuteSent = data.lastMinuteSent;
    currentTime = data.time;
}

void Analytics::ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) {
    if (loaded) LoadSaveDataWrapper(*loaded);
}

void Analytics::OnDestroy() {
    Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current();
    if (manager == nullptr) return;
    Fennowcraft::ISaveDataHandler* const* registered = manager->DataHandlers().Find(SAVE_DATA_KEY);
    if (registered == nullptr || *registered != this) return;
    RetiredMinutes& keeper = Keeper();
    // Registering loads the stored record into the keeper; the newer totals then replace it.
    manager->RegisterSaveGameHandler(keeper);
    keeper.data = MinutesSaveData{currentTime, lastMinuteSent};
}

}  // namespace Game
