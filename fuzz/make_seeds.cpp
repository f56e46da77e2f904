// Writes the seeds of the fuzz corpora that are binary or encrypted, from real save data made by
// the save pipeline itself: fuzz_make_seeds <corpus folder> (normally fuzz/corpus). Text seeds
// are kept by hand in the corpus folders.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/serializable_dictionary.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "framework/serialization/xml_utility.hpp"
#include "fuzz/slot_cipher.hpp"
#include "platform/system/preference_store.hpp"

namespace {

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SerializationUtility;
using Dictionary = Fennowcraft::SerializableDictionary<std::string, std::string>;

void Write(const std::filesystem::path& file, std::uint8_t mode, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.put(static_cast<char>(mode));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void WritePlain(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string Base64Of(const auto& object) {
    return SerializationUtility::ToStringBase64(
        SerializationUtility::SerializeToByteArray(object, false, nullptr));
}

// The bytes of a preference store as the game leaves it: two saves of the slot storage (so both
// slots and the pointer are set) and a legacy save document.
std::string StoreFile(const std::filesystem::path& folder, const Dictionary& game) {
    const std::filesystem::path file = folder / Platform::PreferenceStore::FILE_NAME;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        Platform::PreferenceStore store(file);
        Fennowcraft::SecureStorage storage;
        storage.key1 = Fuzz::SlotKeyMaterial();
        storage.key2 = Fuzz::SlotMixingText();
        storage.saveOnQuit = false;
        storage.SetPreferenceStore(&store);
        storage.Initialize();
        for (const auto& [key, value] : game) storage.SetString(key, value);
        storage.Save(true);
        storage.SetString("CoreVersion", "1");
        storage.SetString("Minutes", "older");
        storage.Save(true);
        store.SetString("_SaveKey_", R"({"keys":["GdprAccepted"],"values":["1"]})");
        store.Flush();
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds <corpus folder>\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];

    const SaveDataWrapper consent(std::string(R"({"GdprAccepted":1,"AgeRestrictedAccepted":-1})"), 1);
    const SaveDataWrapper minutes(std::string(R"({"time":185.0,"lastMinuteSent":3})"), 1);
    const SaveDataWrapper empty(std::nullopt, 2);
    Dictionary game;
    game.Set("UserConsent", Base64Of(consent));
    game.Set("Minutes", Base64Of(minutes));
    game.Set("CoreVersion", "1");
    game.Set("Escapes <&>\"'", "tab\tline\nquote\" amp& lt< gt> \xC3\xA9\xE2\x82\xAC");
    const Dictionary none;

    // Slot texts in every mode the storage can be set to, as text and as decoded bytes.
    const std::filesystem::path slots = corpus / "slot_text";
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        const bool compressed = (mode & Fuzz::Compressed) != 0;
        const auto* cipher = (mode & Fuzz::Encrypted) != 0 ? &Fuzz::SlotCipher() : nullptr;
        const std::string suffix = std::string(compressed ? "-gzip" : "") + (cipher != nullptr ? "-aes" : "");
        Write(slots / ("game" + suffix), mode,
              SerializationUtility::SerializeToBase64(game, compressed, cipher));
        Write(slots / ("empty" + suffix), mode,
              SerializationUtility::SerializeToBase64(none, compressed, cipher));
        const Platform::Bytes raw = SerializationUtility::SerializeToByteArray(game, compressed, cipher);
        Write(slots / ("game-bytes" + suffix), static_cast<std::uint8_t>(mode | Fuzz::RawBytes),
              Platform::AsText(raw));
    }

    // The map's XML as the storage writes it.
    Platform::ByteBuffer xml;
    Fennowcraft::XmlUtility::ObjectToXMLStream(game, xml);
    WritePlain(corpus / "xml_dictionary" / "stored-form", Platform::AsText(xml.bytes));

    // Wrappers as the save manager stores them, and as XML.
    const std::filesystem::path wrappers = corpus / "save_wrapper";
    Write(wrappers / "consent", 0, Base64Of(consent));
    Write(wrappers / "minutes", 0, Base64Of(minutes));
    Write(wrappers / "no-record", 0, Base64Of(empty));
    const Platform::Bytes wrapperXml = SerializationUtility::SerializeToByteArray(consent, false, nullptr);
    Write(wrappers / "consent-xml", Fuzz::RawBytes, Platform::AsText(wrapperXml));

    // A store file, to be opened read-write (mode 0) and read-only (mode 1).
    const std::string store = StoreFile(std::filesystem::temp_directory_path() / "zh-fuzz-seed-store", game);
    Write(corpus / "preference_file" / "store", 0, store);
    Write(corpus / "preference_file" / "store-read-only", 1, store);

    // Working key material (made for the seeds only), as loader input and inside save settings.
    // The last byte picks the loader's entry point.
    const std::string material = Fennowcraft::AESEncryption::CreateKeyMaterial("TestMixing");
    const std::filesystem::path keys = corpus / "key_material";
    WritePlain(keys / "working-material", material + "\\ TestMixing" + std::string(1, '\0'));
    WritePlain(keys / "working-settings",
               R"({"secure":{"key1":")" + material +
                   R"(","key2":"TestMixing","encrypted":true},"autoSaveInterval":60})" +
                   std::string(1, '\1'));
    return 0;
}
