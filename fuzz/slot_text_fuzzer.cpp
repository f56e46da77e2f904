// The slot text reader: Base64 -> AES -> gunzip -> XML text map, as the slot storage loads a
// slot from the preference store. Any input must read as a map or as nothing; a map that reads
// must survive being written and read again (bar carriage returns, see stored_text.hpp), unless
// it holds a text XML cannot carry, which the writer refuses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/slot_cipher.hpp"
#include "fuzz/stored_text.hpp"

using Fennowcraft::SecureStorage;
using Fennowcraft::SerializationUtility;
using Dictionary = SecureStorage::Dictionary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded input = Fuzz::SplitMode(data, size);
    const bool compressed = (input.mode & Fuzz::Compressed) != 0;
    const Fennowcraft::AESConfiguration* cipher =
        (input.mode & Fuzz::Encrypted) != 0 ? &Fuzz::SlotCipher() : nullptr;

    std::optional<Dictionary> map;
    if ((input.mode & Fuzz::RawBytes) != 0) {
        map = SerializationUtility::DeserializeFromByteArray<std::optional<Dictionary>>(
            input.rest, std::nullopt, compressed, cipher);
    } else {
        map = SecureStorage::DeserializeData(Platform::AsText(input.rest), compressed, cipher);
    }
    if (!map) return 0;

    const std::string written = SerializationUtility::SerializeToBase64(*map, compressed, cipher);
    ZH_FUZZ_CHECK(written.empty() == !Fuzz::Storable(*map));
    if (written.empty()) return 0;
    const std::optional<Dictionary> again = SecureStorage::DeserializeData(written, compressed, cipher);
    ZH_FUZZ_CHECK(again.has_value());
    if (const std::optional<Dictionary> expected = Fuzz::AsStoredMap(*map))
        ZH_FUZZ_CHECK(*again == *expected);
    return 0;
}
