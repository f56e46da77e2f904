// The wrapper reader: one handler's stored record, Base64 of the wrapper's XML document, as the
// save manager reads it from the slot map. Any input reads as a wrapper or as nothing; a
// wrapper that reads survives being written and read again (bar carriage returns), unless its
// data holds a text XML cannot carry, which the writer refuses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/slot_cipher.hpp"
#include "fuzz/stored_text.hpp"

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SerializationUtility;
using Stored = std::optional<SaveDataWrapper>;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded input = Fuzz::SplitMode(data, size);
    Stored wrapper;
    if ((input.mode & Fuzz::RawBytes) != 0) {
        wrapper =
            SerializationUtility::DeserializeFromByteArray<Stored>(input.rest, std::nullopt, false, nullptr);
    } else {
        wrapper = SerializationUtility::DeserializeFromBase64<Stored>(Platform::AsText(input.rest),
                                                                      std::nullopt, false, nullptr);
    }
    if (!wrapper) return 0;

    const std::string written = SerializationUtility::ToStringBase64(
        SerializationUtility::SerializeToByteArray(*wrapper, false, nullptr));
    ZH_FUZZ_CHECK(written.empty() == !Platform::Xml::CanCarry(wrapper->data.value_or("")));
    if (written.empty()) return 0;
    const Stored again =
        SerializationUtility::DeserializeFromBase64<Stored>(written, std::nullopt, false, nullptr);
    ZH_FUZZ_CHECK(again.has_value());
    ZH_FUZZ_CHECK(again->version == wrapper->version);
    ZH_FUZZ_CHECK(again->data == Fuzz::AsStoredRecord(wrapper->data));
    return 0;
}
