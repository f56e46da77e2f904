// The legacy JSON save documents: the string-dictionary document (read once at migration and
// converted to wrappers) and the wrapper-dictionary document. Bad documents are logged and give
// none, or raise the JSON library's own errors where that is the contract; nothing else escapes.

#include "framework/serialization/json_storage.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.hpp"
#include "platform/codec/json.hpp"

using Fennowcraft::JSONStorage;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = Fuzz::Text(data, size);

    if (const std::optional<JSONStorage::StringDictionary> legacy =
            JSONStorage::DeserializeStringDictionary(text)) {
        const JSONStorage::WrapperDictionary wrappers = JSONStorage::ConvertToWrapperDictionary(*legacy);
        ZH_FUZZ_CHECK(wrappers.size() <= legacy->size());
        for (const auto& [key, wrapper] : wrappers) {
            ZH_FUZZ_CHECK(legacy->Find(key) != nullptr);
            (void)wrapper;
        }
    }

    try {
        const JSONStorage::WrapperDictionary wrappers = JSONStorage::DeserializeWrapperDictionary(text);
        (void)wrappers;
    } catch (const nlohmann::json::exception&) {
        // The documented failure of this reader.
    }
    return 0;
}
