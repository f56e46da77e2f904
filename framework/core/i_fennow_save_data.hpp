#pragma once

namespace Fennowcraft {

class ISaveDataHandler;

// A save record kept by a service: it learns its owning handler (to mark it dirty, for
// example) whenever it is created or loaded. The handler outlives the record.
class IFennowSaveData {
public:
    virtual ~IFennowSaveData() = default;
    virtual void Initialize(ISaveDataHandler& handler) = 0;

protected:
    IFennowSaveData() = default;
    IFennowSaveData(const IFennowSaveData&) = default;
    IFennowSaveData& operator=(const IFennowSaveData&) = default;
};

}  // namespace Fennowcraft
