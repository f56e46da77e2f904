#pragma once
// A one-shot listener placed in the Core asset's `onInitialize` list: run once at the end of
// Core's boot, after every service has initialised and before Core loads the saved game (the
// state still reads `Initializing`).

#include "platform/scene/settings_asset.hpp"

namespace Fennowcraft {

class Core;

class CoreInitializedEventListener : public Platform::SettingsAsset {
public:
    virtual void OnInitialize(Core& core) = 0;
};

}  // namespace Fennowcraft
