// Damaged save slots: every single-byte corruption of the current slot, in its stored text and
// in the bytes under it, loads either the intact save (the damage missed everything that is
// checked and read) or the backup slot, with an error logged; never a crash, never an empty or
// garbled game.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/serializable_dictionary.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "platform/codec/base64.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/faults/fault_support.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

using Fennowcraft::SecureStorage;
using Platform::PreferenceStore;

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A store with two saves: "save A" in the backup slot, "save B" in the current one.
class SlotCorruption : public ::testing::Test {
protected:
    void SetUp() override {
        Faults::SavedGame game(_store);
        for (const char* progress : {"save A", "save B"}) {
            game.progress.Progress(progress);
            ASSERT_TRUE(game.manager.SaveGame());
        }
        _currentKey = game.manager.secure.PreferenceKey();
        _intact = _store.GetString(_currentKey);
        ASSERT_FALSE(_intact.empty());
    }

    // The progress a fresh start of the game loads with `slotText` in the current slot.
    std::string LoadWith(const std::string& slotText, bool& backupLogged) {
        _store.SetString(_currentKey, slotText);
        Faults::SevereLog log;
        Faults::SavedGame game(_store);
        backupLogged = log.Contains("loaded the backup");
        return game.progress.record;
    }

    // Loads every variant and checks the outcome of each.
    void ExpectIntactOrBackup(const std::set<std::string>& variants) {
        int backups = 0;
        for (const std::string& variant : variants) {
            bool backupLogged = false;
            const std::string loaded = LoadWith(variant, backupLogged);
            if (loaded == "save A") {
                ++backups;
                EXPECT_TRUE(backupLogged) << "the backup was loaded without an error: " << variant;
            } else {
                EXPECT_EQ(loaded, "save B")
                    << "a damaged slot loaded neither the save nor its backup: " << variant;
                EXPECT_FALSE(backupLogged);
            }
        }
        EXPECT_GT(backups, 0);
    }

    Platform::Testing::TemporaryDirectory _dir{"zh-faults"};
    PreferenceStore _store{_dir.path() / "preferences.sqlite"};
    std::string _currentKey;
    std::string _intact;
};

TEST_F(SlotCorruption, EveryDamagedCharacterOfTheStoredTextLoadsTheSaveOrItsBackup) {
    std::set<std::string> variants;
    for (std::size_t i = 0; i < _intact.size(); ++i) {
        const std::size_t letter = ALPHABET.find(_intact[i]);
        const char replacements[] = {
            letter == std::string_view::npos ? 'A'
                                             : ALPHABET[(letter + 1) % ALPHABET.size()],  // still Base64
            '*',                                                                          // not Base64
            '\0',
        };
        for (const char replacement : replacements) {
            std::string damaged = _intact;
            damaged[i] = replacement;
            variants.insert(damaged);
        }
    }
    variants.erase(_intact);
    ExpectIntactOrBackup(variants);
}

TEST_F(SlotCorruption, EveryDamagedByteUnderTheTextLoadsTheSaveOrItsBackup) {
    const Platform::Bytes bytes = Platform::Base64::Decode(_intact);
    std::set<std::string> variants;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (const std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            Platform::Bytes damaged = bytes;
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ flip);
            variants.insert(Platform::Base64::Encode(damaged));
        }
    }
    // And the slot cut short by one byte, or one byte longer.
    variants.insert(Platform::Base64::Encode(Platform::ByteView(bytes).first(bytes.size() - 1)));
    Platform::Bytes longer = bytes;
    longer.push_back(0);
    variants.insert(Platform::Base64::Encode(longer));
    ExpectIntactOrBackup(variants);
}

// A slot whose map holds a NUL byte in a text (which no save writes, and XML cannot hold) must
// not load as a map that can never be saved again.
TEST(SlotWithNulByte, LoadsAsSomethingTheGameCanSaveAgain) {
    Platform::Testing::TemporaryDirectory dir("zh-faults");
    PreferenceStore store(dir.path() / "preferences.sqlite");

    SecureStorage::Dictionary map;
    map.Set("Progress", Fennowcraft::SerializationUtility::SerializeToBase64(
                            Fennowcraft::SaveDataWrapper(std::string("save A"), 1), false, nullptr));
    map.Set("Note", "a-b");
    Platform::Bytes xml = Fennowcraft::SerializationUtility::SerializeToByteArray(map, false, nullptr);
    const std::string_view text = Platform::AsText(xml);
    xml[text.find("a-b") + 1] = 0;
    store.SetString("_secured_", Platform::Base64::Encode(xml));

    Faults::SevereLog log;
    Faults::SavedGame game(store, [](SecureStorage& storage) {
        storage.encrypted = false;
        storage.compressed = false;
    });
    game.progress.Progress("save B");
    ASSERT_TRUE(game.manager.SaveGame()) << "a loaded save could not be saved again";
    EXPECT_FALSE(log.Contains("Save skipped"));
    game.manager.Reload();
    EXPECT_EQ(game.progress.record, "save B");
}

}  // namespace
