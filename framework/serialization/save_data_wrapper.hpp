#pragma once
// The versioned envelope of one handler's record.
//
// Stored form: Base64 of the wrapper's XML document (uncompressed, unencrypted):
//   BOM <SaveDataWrapper>
//   	<data>record text, escaped</data>      (left out when there is no record)
//   	<version>1</version>
//   </SaveDataWrapper>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Fennowcraft {

class ISaveDataHandler;

struct SaveDataWrapper {
    static constexpr std::string_view XML_ROOT_NAME = "SaveDataWrapper";

    std::optional<std::string> data;
    std::int32_t version = 0;

    SaveDataWrapper() = default;
    SaveDataWrapper(std::optional<std::string> recordData, std::int32_t recordVersion)
        : data(std::move(recordData)), version(recordVersion) {}
    // Takes the handler's version, then its record; clears its dirty flag when `resetDirty`.
    SaveDataWrapper(ISaveDataHandler& dataHandler, bool resetDirty);

    template <class V>
    void VisitFields(V& v) {
        v.Field("data", data);
        v.Field("version", version);
    }

    friend bool operator==(const SaveDataWrapper&, const SaveDataWrapper&) = default;
};

// Helpers on a handler.
class SaveDataExtensions {
public:
    // None unless the handler is dirty; else its wrapper, leaving the dirty flag set.
    static std::optional<SaveDataWrapper> GetSaveDataWrapper(ISaveDataHandler& handler);
    // The handler's `LoadSaveDataWrapper` when something is stored, else `CreateNewSaveData`.
    static void CreateOrLoadSaveData(ISaveDataHandler& handler, const std::optional<SaveDataWrapper>& loaded);
};

}  // namespace Fennowcraft
