#pragma once
// Everything whose state is saved implements `ISaveDataHandler` and registers with the save
// manager under its unique key. Handlers are registered by reference: a handler must stay alive
// while the manager that holds it is used.

#include <cstdint>
#include <optional>
#include <string>

#include "framework/serialization/ordered_map.hpp"

namespace Fennowcraft {

struct SaveDataWrapper;

class ISaveDataHandler {
public:
    virtual ~ISaveDataHandler() = default;

    // The handler's unique key in the storage.
    virtual std::string SaveDataKey() const = 0;
    // The version of the record the handler writes now.
    virtual std::int32_t SaveDataVersion() const = 0;
    // The record changed since it was loaded and must be written.
    virtual bool IsDirtySaveData() const = 0;
    virtual void SetIsDirtySaveData(bool dirty) = 0;
    // Start from a fresh record (nothing stored).
    virtual void CreateNewSaveData() = 0;
    // The record as text, or none (then nothing is written for this handler).
    virtual std::optional<std::string> GetSaveData() = 0;
    // The stored record, on first load.
    virtual void LoadSaveDataWrapper(const SaveDataWrapper& loaded) = 0;
    // The stored record again after a reload; none when nothing is stored under the key.
    virtual void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) = 0;

protected:
    ISaveDataHandler() = default;
    ISaveDataHandler(const ISaveDataHandler&) = default;
    ISaveDataHandler& operator=(const ISaveDataHandler&) = default;
};

// Registered handlers by key, in registration order (not owned).
using SaveDataHandlers = OrderedMap<std::string, ISaveDataHandler*>;

}  // namespace Fennowcraft
