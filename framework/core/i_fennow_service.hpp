#pragma once
// A framework service: created by its `ServiceCreator` when Core builds the registry,
// initialised once at boot (in registration order), disabled once at shutdown.

namespace Fennowcraft {

class IFennowService {
public:
    virtual ~IFennowService() = default;

    // May raise an error: Core's boot then stops with "Core Service failed to initialize: ".
    virtual void Initialize() = 0;
    virtual void Disable() = 0;
    virtual bool IsInitialized() const = 0;

protected:
    IFennowService() = default;
    IFennowService(const IFennowService&) = default;
    IFennowService& operator=(const IFennowService&) = default;
};

}  // namespace Fennowcraft
