// The key material loader: the save settings of the Core asset (where the key material lives)
// and the unmixing of key material into an AES key and vector. Bad settings raise
// `SettingsError`, missing material `ConfigurationError`, material that is not Base64
// `CodecError`; anything else loads a working key or none.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/settings_json.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/json.hpp"

using Fennowcraft::AESEncryption;

namespace {

// A loaded key must encrypt and decrypt.
void CheckWorks(const Fennowcraft::AESConfiguration& key) {
    static const std::string sample = "<dictionary />";
    const Platform::Bytes sealed = AESEncryption::Encrypt(Platform::AsBytes(sample), key);
    ZH_FUZZ_CHECK(sealed.size() % 16 == 0 && sealed.size() > sample.size());
    const Platform::Bytes opened = AESEncryption::Decrypt(sealed, &key);
    ZH_FUZZ_CHECK(Platform::AsText(opened) == sample);
}

void LoadMaterial(FuzzedDataProvider& input) {
    const std::string key1 = input.ConsumeRandomLengthString(512);
    const std::string key2 = input.ConsumeRemainingBytesAsString();
    AESEncryption loader;
    try {
        const bool loaded = loader.LoadData(key1, key2);
        ZH_FUZZ_CHECK(loaded == loader.encryption.has_value());
        if (loaded) CheckWorks(*loader.encryption);
    } catch (const Platform::CodecError&) {
        ZH_FUZZ_CHECK(!loader.encryption.has_value());
    }
}

void LoadSettings(FuzzedDataProvider& input) {
    const Platform::Json document =
        Platform::Json::parse(input.ConsumeRemainingBytesAsString(), nullptr, false);
    if (document.is_discarded()) return;
    Fennowcraft::SaveGameManager manager;
    try {
        Fennowcraft::SettingsJson::Read(document, manager, "Core.json: save");
    } catch (const Fennowcraft::SettingsError&) {
        return;
    }
    try {
        manager.secure.LoadKeys();
        if (const Fennowcraft::AESConfiguration* key = manager.secure.Key()) CheckWorks(*key);
    } catch (const Fennowcraft::ConfigurationError&) {
    } catch (const Platform::CodecError&) {
    }
}

// Material made for a mixing text always loads back with it.
void CreateMaterial(FuzzedDataProvider& input) {
    const std::string unique = input.ConsumeRemainingBytesAsString();
    std::string material;
    try {
        material = AESEncryption::CreateKeyMaterial(unique);
    } catch (const std::invalid_argument&) {
        return;
    }
    AESEncryption loader;
    ZH_FUZZ_CHECK(loader.LoadData(material, unique));
    CheckWorks(*loader.encryption);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            LoadMaterial(input);
            break;
        case 1:
            LoadSettings(input);
            break;
        default:
            CreateMaterial(input);
            break;
    }
    return 0;
}
