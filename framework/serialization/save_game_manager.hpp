#pragma once
// Keeps the saved game: the registered handlers' records inside the encrypted slot storage.
//
// Handlers register under unique keys; the manager hands each its stored record when the
// storage is loaded (or at registration, once it is), writes the records of dirty handlers on
// `SaveGame` (timer, pause, quit, callers) and can re-read the stored game (`Reload`) and
// export or import it as one text. Every save also stores "CoreVersion" = `CurrentVersion`.
//
// App time for the autosave timer is the platform's real time since start-up
// (`Platform::Time::realtimeSinceStartup`). Main thread only.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/secure_storage.hpp"

namespace Fennowcraft {

class SaveGameManager {
public:
    static constexpr std::int32_t CurrentVersion = 1;
    static constexpr std::string_view LOG_CATEGORY = "SaveManager";
    static constexpr std::string_view SAVEKEY_COREVERSION = "CoreVersion";

    // Settings (authored with the Core asset).
    SecureStorage secure;
    float autoSaveInterval = 120.0F;  // seconds; timed saves are off at 1 or less

    template <class V>
    void VisitFields(V& v) {
        v.Field("secure", secure);
        v.Field("autoSaveInterval", autoSaveInterval);
    }

    SaveGameManager() = default;
    SaveGameManager(const SaveGameManager&) = delete;
    SaveGameManager& operator=(const SaveGameManager&) = delete;

    // The manager of the running Core. Core sets it when it boots and clears it at shutdown;
    // framework parts that reach "the save manager" use this.
    static SaveGameManager* Current();
    static void SetCurrent(SaveGameManager* manager);

    // No reload is in progress (called by Core at boot).
    void Initialize();
    // Registers (or replaces) the handler under its key; loads it at once when the storage is
    // already loaded. Refused, with an error under the handler's key, during `Reload`.
    void RegisterSaveGameHandler(ISaveDataHandler& dataHandler);
    // Sets up and loads the storage and hands every handler its record (skipped when
    // `skipReload` and the storage is already loaded). Enables saving and starts the timer.
    // Key material that gives no key is reported as an error and leaves saving disabled: the
    // handlers start fresh and the stored save is neither read nor written.
    void CreateOrLoadSaveData(bool skipReload);
    // Stores the records of dirty handlers and the save-format version, then writes the storage
    // to its next slot. False when saving is disabled or the storage did not write.
    bool SaveGame();
    // Re-reads the current slot and hands every handler its record again (none when nothing is
    // stored under its key). Registering is refused meanwhile.
    void Reload();
    void ClearSave();
    // Saves, then returns the stored current slot text (one Base64 text).
    std::string ExportSaveData();
    // Takes `data` (an exported slot text) as the saved game and loads it into every handler;
    // the next save writes it to the next slot, so the save before stays as the backup. Text
    // this storage cannot read is refused with an error (false) and nothing changes.
    bool ImportSaveData(std::string_view data);
    // Called every frame: saves once app time has passed the timer.
    void HandleAutoSave();

    bool EnableSaveGame() const { return _enableSaveGame; }
    void SetEnableSaveGame(bool enabled) { _enableSaveGame = enabled; }
    std::string PreferenceKey() const { return secure.PreferenceKey(); }
    std::int32_t GetCoreVersion() const;
    float NextAutoSaveTime() const { return _nextAutoSaveTime; }
    const SaveDataHandlers& DataHandlers() const { return _dataHandlers; }

private:
    // Hands every registered handler its record from the loaded storage (first-load form).
    void LoadHandlers();
    void SetCoreVersion(std::int32_t version);
    void RestartAutoSaveTimer();
    std::optional<SaveDataWrapper> StoredWrapper(std::string_view key) const;

    SaveDataHandlers _dataHandlers;
    bool _enableSaveGame = false;
    bool _isReloading = false;
    float _nextAutoSaveTime = std::numeric_limits<float>::max();
};

}  // namespace Fennowcraft
