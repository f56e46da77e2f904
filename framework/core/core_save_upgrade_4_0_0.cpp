#include "framework/core/core_save_upgrade_4_0_0.hpp"

#include "framework/core/core.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Fennowcraft::CoreInitialized::CoreSaveUpgrade_4_0_0, "CoreSaveUpgrade_4_0_0",
                 Fennowcraft::CoreInitializedEventListener)

namespace Fennowcraft::CoreInitialized {

void CoreSaveUpgrade_4_0_0::OnInitialize(Core& core) { _migration.OnInitialize(core.save); }

}  // namespace Fennowcraft::CoreInitialized
