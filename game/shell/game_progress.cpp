/*
 * Ties one process-wide record to the save manager and the level controller. Stored data enters
 * the record through the handler methods, and Continue passes its health and zombies on to the
 * level controller. At a level start the flow turns round: the controller's carried values are
 * copied into the record and saved. Continue has to run before the first level starts, because the
 * registration and the level-start subscription both happen there.
 */
#include "game/shell/game_progress.hpp"

#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "game/level/level_controller.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"

namespace Game {

GameProgress& GameProgress::Instance() {
    static GameProgress progress;
    return progress;
}

void GameProgress::ResetRun() {
    GameProgress& progress = Instance();
    progress._data = {};
    // Left true, this flag would make Continue skip subscribing in the next run, and level starts
    // would go unrecorded.
    progress._listening = false;
}

const Platform::RunState::Reset GameProgress::RUN_RESET{&GameProgress::ResetRun};

bool GameProgress::EnsureRegistered() {
    Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current();
    if (manager == nullptr) return false;
    Fennowcraft::ISaveDataHandler* const* registered = manager->DataHandlers().Find(SAVE_DATA_KEY);
    // The pointer is compared, not just the key, so a new manager or a different handler under the
    // key leads to a registration, while a repeated call with the same manager does nothing.
    if (registered == nullptr || *registered != this) manager->RegisterSaveGameHandler(*this);
    return true;
}

bool GameProgress::Save() {
    Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current();
    return manager != nullptr && manager->SaveGame();
}

std::string GameProgress::Continue(std::string_view firstLevel) {
    if (!EnsureRegistered()) {
        Platform::Log::Write(Platform::LogKind::Warning, LOG_TAG,
                             "No save manager is running: progress is not kept");
    }
    // Guards against a second handler when Continue is called again; with two, one level start
    // would save twice.
    if (!_listening) {
        LevelController::LevelStarted().Add([this] { RecordLevelStart(); });
        _listening = true;
    }
    if (!_data.HasLevel()) return std::string(firstLevel);
    // Index 0 is the loading scene, never a level to continue at.
    if (Platform::SceneManager::GetBuildIndexByName(_data.level) < 1) {
        Platform::Log::Write(Platform::LogKind::Warning, LOG_TAG,
                             "The saved level \"" + _data.level +
                                 "\" is not a level of this build: starting at the first level");
        return std::string(firstLevel);
    }
    // The loader loads the returned scene after this call, so the carried values are in place
    // before that level starts.
    LevelController::SetCarriedState(_data.health, _data.zombies);
    return _data.level;
}

void GameProgress::RecordLevelStart() {
    // Only a run that went through the loader keeps progress (a scene opened directly by a tool
    // or a test leaves the saved game alone).
    Fennowcraft::SaveGameManager* manager = Fennowcraft::SaveGameManager::Current();
    if (manager == nullptr) return;
    Fennowcraft::ISaveDataHandler* const* registered = manager->DataHandlers().Find(SAVE_DATA_KEY);
    if (registered == nullptr || *registered != this) return;
    _data.level = Platform::SceneManager::GetActiveScene().name;
    _data.health = LevelController::PlayerHealthAtEndOfPreviousLevel();
    _data.zombies = LevelController::CarryOverZombies();
    Save();
}

void GameProgress::StartOver() {
    _data = {};
    // Clearing the record is not enough: RecordLevelStart would copy the controller's old health
    // and zombies back into it at the next level start.
    LevelController::ResetCarriedState();
    Save();
    Platform::SceneManager::LoadScene(1);
}

void GameProgress::LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) {
    _data = loaded.data ? ProgressSaveData::FromJson(*loaded.data).value_or(ProgressSaveData{})
                        : ProgressSaveData{};
}

// A reload that finds nothing stored clears the record, so progress from before the reload does
// not linger in memory.
void GameProgress::ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) {
    if (loaded) {
        LoadSaveDataWrapper(*loaded);
    } else {
        CreateNewSaveData();
    }
}

}  // namespace Game
