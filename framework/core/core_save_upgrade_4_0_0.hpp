#pragma once
// The Core listener that runs the one-time move of a legacy save into the slot storage
// (`Fennowcraft::CoreSaveUpgrade_4_0_0`) with the booting Core's save manager. Placed in the
// Core asset's `onInitialize` list as {"type": "CoreSaveUpgrade_4_0_0"}.

#include "framework/core/core_initialized_event_listener.hpp"
#include "framework/serialization/core_save_upgrade_4_0_0.hpp"

namespace Fennowcraft::CoreInitialized {

class CoreSaveUpgrade_4_0_0 final : public CoreInitializedEventListener {
public:
    // Loads the save (unless already loaded) and, while no save in the current format exists,
    // converts the legacy entry and saves.
    void OnInitialize(Core& core) override;

    const Fennowcraft::CoreSaveUpgrade_4_0_0& Migration() const { return _migration; }

private:
    Fennowcraft::CoreSaveUpgrade_4_0_0 _migration;
};

}  // namespace Fennowcraft::CoreInitialized
