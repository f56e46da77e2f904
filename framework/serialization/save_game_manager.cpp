/*
 * Moves records between the registered handlers and the secure storage, which keeps them as
 * wrappers under the handlers' keys. CreateOrLoadSaveData comes first: it loads the storage, gives
 * the handlers their wrappers and then enables saving if the key material was usable. SaveGame
 * copies dirty records into the storage and has it written; Reload and ImportSaveData carry data
 * the other way. Saving also pushes the autosave deadline back.
 */
#include "framework/serialization/save_game_manager.hpp"

#include <vector>

#include "framework/log/dev_log.hpp"
#include "platform/core/run_state.hpp"
#include "platform/core/time.hpp"
#include "platform/system/preference_store.hpp"

namespace Fennowcraft {

namespace {

// A function-local static is set up on first use, so other static initialisers can reach it
// whatever order they run in.
SaveGameManager*& CurrentSlot() {
    static SaveGameManager* current = nullptr;
    return current;
}

const Platform::RunState::Reset RESET_CURRENT{[] { CurrentSlot() = nullptr; }};

// The handlers as they are now: a handler's callback may register another one.
std::vector<std::pair<std::string, ISaveDataHandler*>> Snapshot(const SaveDataHandlers& handlers) {
    return {handlers.begin(), handlers.end()};
}

}  // namespace

SaveGameManager* SaveGameManager::Current() { return CurrentSlot(); }

void SaveGameManager::SetCurrent(SaveGameManager* manager) { CurrentSlot() = manager; }

void SaveGameManager::Initialize() { _isReloading = false; }

// The empty default keeps "nothing stored" apart from a stored wrapper that has no record.
std::optional<SaveDataWrapper> SaveGameManager::StoredWrapper(std::string_view key) const {
    return secure.GetObject<std::optional<SaveDataWrapper>>(key, std::nullopt);
}

void SaveGameManager::RegisterSaveGameHandler(ISaveDataHandler& dataHandler) {
    const std::string key = dataHandler.SaveDataKey();
    if (_isReloading) {
        DevLog::LogError(key,
                         "RegisterSaveGameHandler not allowed to be called during Reload / ReloadSaveData");
        return;
    }
    // Registering a key again swaps the pointer but keeps its position, so the order of loading
    // and saving stays the same.
    _dataHandlers.Set(key, &dataHandler);
    if (secure.IsInitialized()) {
        SaveDataExtensions::CreateOrLoadSaveData(dataHandler, StoredWrapper(key));
    }
}

void SaveGameManager::CreateOrLoadSaveData(bool skipReload) {
    if (skipReload && secure.IsInitialized()) {
        return;
    }
    bool usable = true;
    try {
        secure.Initialize();
    } catch (const ConfigurationError& e) {
        // The game goes on with fresh records; the storage reads and writes nothing, so a key
        // mended in a later version still opens every save.
        DevLog::LogError(
            LOG_CATEGORY,
            std::string(e.what()) + " (saving is disabled for this run; the stored save is left untouched)");
        usable = false;
    }
    // Handlers load before saving is enabled, so while the flag still has its default, a SaveGame
    // call from a loading handler is ignored.
    LoadHandlers();
    _enableSaveGame = usable;
    RestartAutoSaveTimer();
}

void SaveGameManager::LoadHandlers() {
    for (const auto& [key, handler] : Snapshot(_dataHandlers)) {
        SaveDataExtensions::CreateOrLoadSaveData(*handler, StoredWrapper(handler->SaveDataKey()));
    }
}

bool SaveGameManager::SaveGame() {
    if (!_enableSaveGame) {
        DevLog::LogWarning(LOG_CATEGORY, "SaveData called while disabled, ignoring");
        return false;
    }
    std::string debug;
    for (const auto& [key, handler] : Snapshot(_dataHandlers)) {
        const std::optional<SaveDataWrapper> wrapper = SaveDataExtensions::GetSaveDataWrapper(*handler);
        // A dirty handler that returns no record leaves its earlier stored entry as it is.
        if (wrapper && wrapper->data) {
            debug += "Update SaveData for '" + key + "',\n";
            secure.SetObject(key, *wrapper);
        }
    }
    DevLog::Log(LOG_CATEGORY, debug);
    // Setting this value marks the storage as changed, so the Save below writes even when no
    // handler was dirty.
    SetCoreVersion(CurrentVersion);
    RestartAutoSaveTimer();
    return secure.Save(true);
}

void SaveGameManager::Reload() {
    DevLog::Log(LOG_CATEGORY, "Reloading");
    secure.Load();
    _isReloading = true;
    // Lowers the flag on scope exit, so registering works again even if a handler throws while
    // reloading.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{_isReloading};
    for (const auto& [key, handler] : Snapshot(_dataHandlers)) {
        handler->ReloadSaveDataWrapper(StoredWrapper(key));
    }
}

void SaveGameManager::ClearSave() { secure.ClearSave(); }

std::string SaveGameManager::ExportSaveData() {
    SaveGame();
    // The key is asked for after the save, because a successful save moves on to another slot. If
    // nothing was written, this is the text the current slot already held.
    return secure.PreferenceStore().GetString(PreferenceKey());
}

bool SaveGameManager::ImportSaveData(std::string_view data) {
    CreateOrLoadSaveData(true);
    if (!secure.CanRead(data) || !secure.Replace(data)) {
        DevLog::LogError(LOG_CATEGORY,
                         "ImportSaveData: the text is not a save this game can read; nothing was changed");
        return false;
    }
    LoadHandlers();
    // A readable import also turns saving on when it was off before.
    _enableSaveGame = true;
    RestartAutoSaveTimer();
    return true;
}

void SaveGameManager::HandleAutoSave() {
    // The deadline starts at the largest float, so no timed save happens until the timer has been
    // started with an interval above 1.
    if (Platform::Time::realtimeSinceStartup() > _nextAutoSaveTime) {
        SaveGame();
    }
}

std::int32_t SaveGameManager::GetCoreVersion() const { return secure.GetInt(SAVEKEY_COREVERSION, 0); }

void SaveGameManager::SetCoreVersion(std::int32_t version) { secure.SetInt(SAVEKEY_COREVERSION, version); }

void SaveGameManager::RestartAutoSaveTimer() {
    if (autoSaveInterval > 1.0F) {
        _nextAutoSaveTime = Platform::Time::realtimeSinceStartup() + autoSaveInterval;
    }
}

}  // namespace Fennowcraft
