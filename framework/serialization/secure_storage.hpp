#pragma once
// The encrypted slot storage that holds the saved game.
//
// In memory a text -> text map; on disk the whole map is one text entry of the preference store:
// its XML document, gzip-compressed (`compressed`), AES-encrypted (`encrypted`, with the key
// loaded from `key1` and `key2`) and Base64-encoded. Each save goes to the next slot of a ring of
// `backupSlots` + 1 entries and only then moves the slot pointer, so the save before survives as a
// backup:
//   preferenceKey                 slot 0
//   preferenceKey + "_" + n       slot n (1 .. backupSlots)
//   preferenceKey + "_LastSlot"   the current slot number (int; 0 when absent)
//
// Reading: when the current slot holds text that cannot be read, the other slots are tried,
// newest first, and the first readable one is loaded (an error is logged); the next save then
// goes to the slot after the one loaded, so the good backup is kept until a newer save exists.
// An absent current slot (fresh device, cleared save) starts empty.
//
// `Initialize` must run before any get or set. Main thread only.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/base_save_controller.hpp"
#include "framework/serialization/serializable_dictionary.hpp"

namespace Platform {
class PreferenceStore;
}

namespace Fennowcraft {

// A configuration fault that must stop the boot (missing key material).
class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStorage final : public BaseSaveController {
public:
    using Dictionary = SerializableDictionary<std::string, std::string>;

    static constexpr std::string_view LOG_CATEGORY = "Save";
    static constexpr std::string_view SLOT_KEY = "_LastSlot";
    static constexpr std::string_view MISSING_KEY_MESSAGE =
        "Game Specific encryption key required, for each project open the Core asset and hit the AppKey "
        "button, save the "
        "generated key, then never touch it again!";

    // Settings (authored with the Core asset). The key material has no built-in value: it comes
    // from the settings asset.
    std::string key1;
    std::string key2;
    bool compressed = true;
    bool encrypted = true;
    bool saveOnQuit = true;
    std::int32_t backupSlots = 1;  // negative values count as 0
    std::string preferenceKey = "_secured_";

    template <class V>
    void VisitFields(V& v) {
        v.Field("key1", key1);
        v.Field("key2", key2);
        v.Field("compressed", compressed);
        v.Field("encrypted", encrypted);
        v.Field("saveOnQuit", saveOnQuit);
        v.Field("backupSlots", backupSlots);
        v.Field("preferenceKey", preferenceKey);
    }

    SecureStorage() = default;
    SecureStorage(const SecureStorage&) = delete;
    SecureStorage& operator=(const SecureStorage&) = delete;
    // Saves pending changes when a key is loaded and `saveOnQuit` is set.
    ~SecureStorage() override;

    // The preference store the slots live in; none (the default) means the app's default store.
    void SetPreferenceStore(Platform::PreferenceStore* store) { store_ = store; }
    Platform::PreferenceStore& PreferenceStore() const;

    bool IsInitialized() const { return data_.has_value(); }
    // The preference key of the current slot.
    std::string PreferenceKey() const;

    // Loads the key (when `encrypted`) and then the current slot. Missing key material raises
    // `ConfigurationError`; key material that is not Base64 raises `Platform::CodecError`; key
    // material that does not unmix to a key logs "Could not load data" and runs unencrypted.
    void Initialize() override;
    // Sets up the key alone, as `Initialize` does.
    void LoadKeys();
    void Load();
    // Writes the map to the next slot and moves the pointer there. False when nothing changed,
    // when serialisation failed, or when the preference store could not write (the storage then
    // stays changed, so the next save retries). `useBackup` false rewrites the current slot in
    // place and leaves the pointer.
    bool Save(bool useBackup) override;
    // Deletes the current slot's entry (not flushed) and empties the map; other slots stay.
    void ClearSave();

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    // Raise `std::logic_error` before `Initialize`.
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;

    // The map stored in a slot text, or none when the text is empty or cannot be read.
    static std::optional<Dictionary> DeserializeData(std::string_view data, bool compressed,
                                                     const AesConfiguration* encryption);
    // True when `data` is a slot text this storage can read (the key is set up first).
    bool CanRead(std::string_view data);

    // The loaded map (none before `Initialize`), for tools and tests.
    const std::optional<Dictionary>& Data() const { return data_; }
    bool HasChanged() const { return hasChanged_; }
    // The key in use, or none (not encrypted, or the key material did not load).
    const AesConfiguration* Key() const;
    // The slot number the next save writes.
    std::int32_t NextSlot() const;
    std::int32_t CurrentSlot() const;
    std::int32_t RingSize() const { return (backupSlots > 0 ? backupSlots : 0) + 1; }
    static std::string SlotKey(std::string_view key, std::int32_t slot);

private:
    std::int32_t GetCurrentSlot(std::string_view saveKey) const;
    std::int32_t GetNextSlot(std::string_view saveKey) const;
    std::string GetCurrentSlotKey(std::string_view key) const;
    std::string GetNextSlotKey(std::string_view key) const;
    void SetCurrentSlot(std::string_view saveKey, std::int32_t slot);
    bool AreKeysSet() const;
    bool WriteFailed(std::string_view what);

    Platform::PreferenceStore* store_ = nullptr;
    std::optional<AESEncryption> keystore_;
    bool hasChanged_ = false;
    std::optional<Dictionary> data_;
    std::optional<std::int32_t> loadedBackupSlot_;  // set when Load fell back to a backup slot
};

}  // namespace Fennowcraft
