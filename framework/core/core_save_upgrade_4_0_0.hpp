#pragma once
// One-time move of a save kept by an earlier framework (a JSON string-dictionary document in
// the preference store entry "_SaveKey_") into the encrypted slot storage. Placed in the Core
// asset's `onInitialize` list as {"type": "CoreSaveUpgrade_4_0_0"}.
//
// Runs once at the end of Core's boot, after the services registered their handlers and before
// Core loads the save itself, with the booting Core's save manager. The handlers registered
// before the migration get their converted records at once, so the save that follows writes
// what was converted, not their fresh records. A legacy entry is deleted only when every one of
// its records was converted; an entry that cannot be read, or holds records that cannot be read,
// is kept (with an error logged) so that nothing is lost, and the boot goes on. Nothing is
// converted while saving is disabled (key material that gives no key): the legacy entry then
// stays for a later start.

#include <string_view>

#include "framework/core/core_initialized_event_listener.hpp"

namespace Fennowcraft {
class SaveGameManager;
}

namespace Fennowcraft::CoreInitialized {

class CoreSaveUpgrade_4_0_0 final : public CoreInitializedEventListener {
public:
    static constexpr std::string_view LEGACY_SAVE_KEY = "_SaveKey_";
    static constexpr std::string_view LOG_CATEGORY = "SaveGame";

    // Run-time only (not a field of the asset): the booting Core's save manager, not owned.
    SaveGameManager* saveGameManager = nullptr;

    // Takes `core`'s save manager and runs the migration.
    void OnInitialize(Core& core) override;
    // Loads the save (unless already loaded) and, while no save in the current format exists,
    // converts the legacy entry and saves. Throws std::logic_error without a save manager.
    void HandleSaveGameMigration();
    void ConvertFromJSONStringDictionary(std::string_view key);
};

}  // namespace Fennowcraft::CoreInitialized
