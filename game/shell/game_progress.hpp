#pragma once
// The player's progress across app runs: the level reached and the health and horde carried into
// it, kept in the saved game under the key "Progress" (a `ProgressSaveData` in the versioned
// wrapper, beside "UserConsent" and "Minutes").
//
// Contract:
// - `Continue` is the boot loader's last step: it registers the record with the running save
//   manager (which loads the stored record at once), and from then on every level start records
//   the level and its carried state and saves the game, so that quitting at any point continues
//   at the start of the level being played.
// - It names the scene to load: the recorded level with its carried health and zombies handed to
//   the level controller, or `firstLevel` when nothing is recorded. A recorded level that is not
//   a level of the build (renamed or removed since) starts at `firstLevel` and logs why.
// - `StartOver` clears only this record (consent and play time stay) and starts the first level
//   of the build with a fresh horde.
// - One process-wide record; main thread only. Without a save manager nothing is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/i_save_data_handler.hpp"
#include "game/shell/progress_save_data.hpp"
#include "platform/core/run_state.hpp"

namespace Game {

class GameProgress final : public Fennowcraft::ISaveDataHandler {
public:
    static constexpr std::string_view SAVE_DATA_KEY = "Progress";
    static constexpr std::int32_t SAVE_DATA_VERSION = 1;
    static constexpr std::string_view LOG_TAG = "Progress";

    static GameProgress& Instance();

    // Registers the record and returns the scene to load (see the contract).
    std::string Continue(std::string_view firstLevel);
    // Forgets the progress, saves, and loads build index 1 with nothing carried.
    void StartOver();

    // The record as it stands (loaded, or written at the last level start).
    const ProgressSaveData& Data() const { return _data; }

    // --- Save-data handler -------------------------------------------------------------------
    std::string SaveDataKey() const override { return std::string(SAVE_DATA_KEY); }
    std::int32_t SaveDataVersion() const override { return SAVE_DATA_VERSION; }
    // Always true, like the other records: the record is written on every save.
    bool IsDirtySaveData() const override { return true; }
    void SetIsDirtySaveData(bool) override {}
    void CreateNewSaveData() override { _data = {}; }
    std::optional<std::string> GetSaveData() override { return _data.ToJson(); }
    // A record that cannot be read counts as none (start at the first level).
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) override;
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) override;

private:
    GameProgress() = default;
    // Registered with the running save manager (registering again after a new Core came up).
    bool EnsureRegistered();
    void RecordLevelStart();
    static bool Save();

    // A new run: nothing loaded, not listening (the level-start handlers are cleared too).
    static void ResetRun();

    ProgressSaveData _data;
    bool _listening = false;
    static const Platform::RunState::Reset RUN_RESET;
};

}  // namespace Game
