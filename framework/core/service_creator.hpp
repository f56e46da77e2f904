#pragma once
// A settings asset that makes one framework service. Core's asset lists its creators in
// `serviceCreators`; the registry asks each once, in order, when Core boots.

#include <memory>

#include "framework/core/i_fennow_service.hpp"
#include "platform/scene/settings_asset.hpp"

namespace Fennowcraft {

class ServiceCreator : public Platform::SettingsAsset {
public:
    // The service to register. The registry keeps the returned pointer for its lifetime; a
    // creator that is its own service returns a non-owning pointer to itself. A creator may
    // return the same service more than once: it is registered once. None is reported as an
    // error and skipped.
    virtual std::shared_ptr<IFennowService> CreateService() = 0;
};

}  // namespace Fennowcraft
