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
// Reading (`Load`) takes the newest readable slot of the ring, by these rules:
//   - A slot is readable when its entry holds text that decodes, with the loaded key, to a map.
//     An absent entry, an integer, NULL or empty text, or text that does not decode is not.
//   - The slots carry no time, so every save also stores a save generation inside the slot text
//     (`GENERATION_KEY`, one more than the highest generation found in any slot; hidden from
//     the map that callers see). The newest readable slot is the one with the highest
//     generation. Slots written before generations existed count as generation 0; among equal
//     generations the slot nearest at or before the pointer, going back round the ring, wins
//     (saves walk the ring forward, so the slot before the pointer is the save before).
//   - The pointer counts only when its entry holds an integer inside the ring. An absent pointer
//     reads as 0. Any other value (out of range, negative, text, NULL) is unknown and is never
//     computed with: ties are then broken as if it were 0.
//   - The next save goes to the slot after the one loaded: the oldest slot, or one that could not
//     be read, never the newest readable one (a ring of one slot rewrites its only slot).
//   - An error is logged when the pointer entry is present but unusable, or the pointer's slot
//     cannot be read. Silent are: a slot newer than the pointer's (a save stopped between writing
//     its slot and moving the pointer), neither pointer nor slot 0 (the first save stopped the
//     same way), and a device without any slot entry (it starts empty). Slot entries none of
//     which can be read start empty, with an error.
//
// Key material that does not give a key (missing, not Base64, or not unmixing with `key2`) is a
// configuration fault: `Initialize` raises `ConfigurationError`, and the storage then reads no
// slot and writes nothing, so the stored saves stay as they are and nothing is written in the
// clear. With `encrypted` set, no slot is ever written without a key.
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
    static constexpr std::string_view GENERATION_KEY = "SaveGeneration";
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
    void SetPreferenceStore(Platform::PreferenceStore* store) { _store = store; }
    Platform::PreferenceStore& PreferenceStore() const;

    bool IsInitialized() const { return _data.has_value(); }
    // The preference key of the current slot.
    std::string PreferenceKey() const;

    // Loads the key (when `encrypted`) and then the newest readable slot. Key material that
    // gives no key raises `ConfigurationError` after the storage is set up empty (see above).
    void Initialize() override;
    // Sets up the key alone, as `Initialize` does; raises `ConfigurationError` the same way.
    void LoadKeys();
    // Replaces the map by the newest readable slot (empty when there is none).
    void Load();
    // Replaces the map by the one in `data` (a slot text, as `CanRead` accepts) and marks it
    // changed: the next save writes it to the next slot, so the slot loaded before stays as the
    // backup. False, with no change, when `data` cannot be read.
    bool Replace(std::string_view data);
    // Writes the map to the next slot and moves the pointer there. False when nothing changed,
    // when serialisation failed, or when the preference store could not write (the storage then
    // stays changed, so the next save retries). `useBackup` false rewrites the current slot in
    // place and leaves the pointer.
    bool Save(bool useBackup) override;
    // Empties the map and stores the empty map in the current slot (not flushed), so that it
    // reads as the newest save; the other slots stay.
    void ClearSave();

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    // Raise `std::logic_error` before `Initialize`.
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;

    // The map stored in a slot text, or none when the text is empty or cannot be read.
    static std::optional<Dictionary> DeserializeData(std::string_view data, bool compressed,
                                                     const AESConfiguration* encryption);
    // True when `data` is a slot text this storage can read (the key is set up first).
    bool CanRead(std::string_view data);

    // The loaded map (none before `Initialize`), for tools and tests.
    const std::optional<Dictionary>& Data() const { return _data; }
    bool HasChanged() const { return _hasChanged; }
    // The key in use, or none (not encrypted, or the key material did not load).
    const AESConfiguration* Key() const;
    // Why the key material gave no key; empty when it did (or was not needed).
    const std::string& KeyError() const { return _keyError; }
    // The slot the map was loaded from or last written to; before that, the pointer's slot
    // (0 when the pointer is absent or unknown).
    std::int32_t CurrentSlot() const;
    // The slot number the next save writes.
    std::int32_t NextSlot() const;
    // What the last `Load` found: no slot entry at all (a fresh device), a readable slot, or
    // slot entries none of which could be read (the map started empty).
    enum class LoadOutcome { NoSlot, Loaded, NothingReadable };
    LoadOutcome LastLoad() const { return _lastLoad; }
    // The highest save generation found in any slot or written since.
    std::int64_t Generation() const { return _generation; }
    std::int32_t RingSize() const {
        return backupSlots <= 0 ? 1 : backupSlots < INT32_MAX ? backupSlots + 1 : INT32_MAX;
    }
    static std::string SlotKey(std::string_view key, std::int32_t slot);

private:
    // The pointer when its entry holds an integer inside the ring; none otherwise.
    std::optional<std::int32_t> StoredPointer() const;
    void SetCurrentSlot(std::string_view saveKey, std::int32_t slot);
    bool AreKeysSet() const;
    [[noreturn]] void FailKeys(std::string message);
    bool CanDecode() const { return !encrypted || Key() != nullptr; }
    bool FirstSaveStopped(const Platform::PreferenceStore& store) const;
    // The map of a slot text without its generation, which goes to `generation`.
    std::optional<Dictionary> ReadSlot(std::string_view text, std::int64_t& generation) const;
    std::string WriteSlot();
    bool WriteFailed(std::string_view what);

    Platform::PreferenceStore* _store = nullptr;
    std::optional<AESEncryption> _keystore;
    std::string _keyError;
    bool _hasChanged = false;
    std::optional<Dictionary> _data;
    std::optional<std::int32_t> _currentSlot;  // set by Load and Save
    LoadOutcome _lastLoad = LoadOutcome::NoSlot;
    std::string _reportedProblem;  // the last load's problem, logged once
    std::int64_t _generation = 0;
};

}  // namespace Fennowcraft
