#pragma once
// One-time move of a save kept by an earlier framework (a JSON string-dictionary document in
// the preference store entry "_SaveKey_") into the encrypted slot storage.
//
// Run once at the end of Core's boot, after the services registered their handlers and before
// Core loads the save itself: Core's listener hands over its save manager (`OnInitialize`).
// The handlers registered before the migration get their converted records at once, so the
// save that follows writes what was converted, not their fresh records. A legacy entry is
// deleted only when every one of its records was converted; an entry that cannot be read, or
// holds records that cannot be read, is kept (with an error logged) so that nothing is lost, and
// the boot goes on. Nothing is converted while saving is disabled (key material that gives no
// key): the legacy entry then stays for a later start.

#include <string_view>

namespace Fennowcraft {

class SaveGameManager;

class CoreSaveUpgrade_4_0_0 {
public:
    static constexpr std::string_view LEGACY_SAVE_KEY = "_SaveKey_";
    static constexpr std::string_view LOG_CATEGORY = "SaveGame";

    // Takes the booting Core's save manager and runs the migration.
    void OnInitialize(SaveGameManager& saveGameManager);
    // Loads the save (unless already loaded) and, while no save in the current format exists,
    // converts the legacy entry and saves.
    void HandleSaveGameMigration();
    void ConvertFromJSONStringDictionary(std::string_view key);

private:
    SaveGameManager* _saveGameManager = nullptr;  // not owned: the manager lives in Core
};

}  // namespace Fennowcraft
