#include "framework/core/core_save_upgrade_4_0_0.hpp"

#include <stdexcept>
#include <string>

#include "framework/core/core.hpp"
#include "framework/log/dev_log.hpp"
#include "framework/serialization/json_storage.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/preference_store.hpp"

ZH_REGISTER_TYPE(Fennowcraft::CoreInitialized::CoreSaveUpgrade_4_0_0, "CoreSaveUpgrade_4_0_0",
                 Fennowcraft::CoreInitializedEventListener)

namespace Fennowcraft::CoreInitialized {

void CoreSaveUpgrade_4_0_0::OnInitialize(Core& core) {
    saveGameManager = &core.save;
    HandleSaveGameMigration();
}

void CoreSaveUpgrade_4_0_0::HandleSaveGameMigration() {
    if (saveGameManager == nullptr) {
        throw std::logic_error("CoreSaveUpgrade_4_0_0 has no save manager");
    }
    saveGameManager->CreateOrLoadSaveData(true);
    // Without a working storage the converted records could not be written, and the legacy
    // entry must not go.
    if (saveGameManager->EnableSaveGame() && saveGameManager->GetCoreVersion() <= 0) {
        ConvertFromJSONStringDictionary(LEGACY_SAVE_KEY);
        saveGameManager->SaveGame();
    }
}

void CoreSaveUpgrade_4_0_0::ConvertFromJSONStringDictionary(std::string_view key) {
    if (saveGameManager == nullptr) {
        throw std::logic_error("CoreSaveUpgrade_4_0_0 has no save manager");
    }
    SecureStorage& storage = saveGameManager->secure;
    Platform::PreferenceStore& store = storage.PreferenceStore();
    const std::string text = store.GetString(key);
    if (text.empty()) {
        return;
    }
    const std::optional<JSONStorage::StringDictionary> legacy =
        JSONStorage::DeserializeStringDictionary(text);
    if (!legacy) {
        DevLog::LogError(LOG_CATEGORY, "The legacy save under '" + std::string(key) +
                                           "' could not be read; it is kept and nothing was converted");
        return;
    }
    const JSONStorage::WrapperDictionary wrappers = JSONStorage::ConvertToWrapperDictionary(*legacy);
    for (const auto& [handlerKey, wrapper] : wrappers) {
        storage.SetObject(handlerKey, wrapper);
        // A handler registered so far was loaded from the empty storage: it takes its converted
        // record now, or the save that follows writes its fresh one over it.
        if (ISaveDataHandler* const* handler = saveGameManager->DataHandlers().Find(handlerKey)) {
            (*handler)->LoadSaveDataWrapper(wrapper);
        }
    }
    if (wrappers.size() != legacy->size()) {
        DevLog::LogError(LOG_CATEGORY, std::to_string(legacy->size() - wrappers.size()) + " of " +
                                           std::to_string(legacy->size()) +
                                           " records of the legacy save under '" + std::string(key) +
                                           "' could not be read; the legacy save is kept");
        return;
    }
    // Not flushed here: the save that follows writes the deletion together with the new slot.
    store.DeleteKey(key);
}

}  // namespace Fennowcraft::CoreInitialized
