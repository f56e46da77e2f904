/*
 * Keeps a string map in memory and persists it as one text per slot in a ring of preference
 * entries, with a separate entry pointing at the current slot. Initialize sets up the key and
 * calls Load, which tries the slots and keeps the map with the highest generation. Setters need
 * that map; they change it in memory only and mark it changed, and Save writes it whole under the
 * next generation. The text is flushed before the pointer moves, so a stop in between still leaves
 * a complete newer slot for Load to find. Without a usable key for encrypted saves, the map works
 * in memory only.
 */
#include "framework/serialization/secure_storage.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <string>

#include "framework/log/dev_log.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/system/preference_store.hpp"

namespace Fennowcraft {

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

// Decimal 32-bit integer with optional blanks around and an optional sign.
std::optional<std::int32_t> ParseInt(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // For " 42 " the first non-blank is at 1 and the last at 2, so two characters remain.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars accepts a minus sign but no plus, so the plus is taken off by hand.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must reach the end of the text, so "12x" is refused, as is 2147483648, which does
    // not fit.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The C++ remainder takes the sign of the dividend, hence the second step: for -1 in a ring of 3,
// -1 % 3 is -1, plus 3 is 2. The ring must be positive.
std::int32_t Modulo(std::int32_t value, std::int32_t ring) { return ((value % ring) + ring) % ring; }

// A stored generation: a decimal count of saves; anything else counts as 0.
std::int64_t ParseGeneration(const std::string* text) {
    std::int64_t value = 0;
    if (text == nullptr) {
        return 0;
    }
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // "7a" stops before the end and "-4" fails the last test; both count as 0, which still beats
    // Load's starting value of -1, so such a save can be chosen.
    return error == std::errc() && end == text->data() + text->size() && value > 0 ? value : 0;
}

// Why a slot entry holds no readable save.
std::string SlotProblem(const Platform::PreferenceStore& store, const std::string& key) {
    if (!store.HasKey(key)) {
        return "is missing";
    }
    const std::optional<std::string> text = store.FindString(key);
    if (!text) {
        return "holds a number, not a save";
    }
    if (text->empty()) {
        return "is empty";
    }
    return "cannot be read";
}

}  // namespace

SecureStorage::~SecureStorage() {
    if (_keystore && saveOnQuit) {
        // A destructor is noexcept by default, so an exception leaving it would end the process.
        try {
            Save(true);
        } catch (const std::exception& e) {
            DevLog::LogException(LOG_CATEGORY, e);
        }
    }
}

Platform::PreferenceStore& SecureStorage::PreferenceStore() const {
    return _store != nullptr ? *_store : Platform::PreferenceStore::Default();
}

// Slot 0 uses the bare key and later slots add a suffix: "save", "save_1", "save_2".
std::string SecureStorage::SlotKey(std::string_view key, std::int32_t slot) {
    std::string text(key);
    if (slot > 0) {
        text += '_';
        text += std::to_string(slot);
    }
    return text;
}

// Keeps two cases apart: no pointer entry means slot 0, while an entry that is no integer or lies
// outside the ring gives none, which Load can report. With 3 slots, 0 to 2 are valid.
std::optional<std::int32_t> SecureStorage::StoredPointer() const {
    const std::string key = preferenceKey + std::string(SLOT_KEY);
    const Platform::PreferenceStore& store = PreferenceStore();
    if (!store.HasKey(key)) {
        return 0;
    }
    const std::optional<std::int32_t> pointer = store.FindInt(key);
    if (!pointer || *pointer < 0 || *pointer >= RingSize()) {
        return std::nullopt;
    }
    return pointer;
}

void SecureStorage::SetCurrentSlot(std::string_view saveKey, std::int32_t slot) {
    PreferenceStore().SetInt(std::string(saveKey) + std::string(SLOT_KEY), slot);
}

std::int32_t SecureStorage::CurrentSlot() const {
    // The slot chosen in memory wins, since Load may have settled on another one than the stored
    // pointer names.
    return _currentSlot ? *_currentSlot : StoredPointer().value_or(0);
}

// Wraps at the end of the ring: with 3 slots, the one after 2 is 0.
std::int32_t SecureStorage::NextSlot() const { return Modulo(CurrentSlot() + 1, RingSize()); }

std::string SecureStorage::PreferenceKey() const { return SlotKey(preferenceKey, CurrentSlot()); }

bool SecureStorage::AreKeysSet() const { return !IsBlank(key1) && !IsBlank(key2); }

const AESConfiguration* SecureStorage::Key() const {
    // Null means either that encryption is off or that there is no key, so callers test CanDecode
    // before using the result.
    return encrypted && _keystore ? _keystore->Configuration() : nullptr;
}

void SecureStorage::FailKeys(std::string message) {
    // Kept so that Save can name the cause later; it must be copied before the message is moved
    // into the exception.
    _keyError = message;
    throw ConfigurationError(std::move(message));
}

void SecureStorage::LoadKeys() {
    // Created before the checks, so the keystore exists even when the keys fail, and CanRead does
    // not try to load them again.
    _keystore.emplace();
    _keyError.clear();
    if (!AreKeysSet()) {
        FailKeys(std::string(MISSING_KEY_MESSAGE));
    }
    bool loaded = false;
    try {
        loaded = _keystore->LoadData(key1, key2);
    } catch (const Platform::CodecError&) {
        FailKeys("The save key material (key1) is not valid Base64");
    }
    if (!loaded) {
        FailKeys("The save key material (key1) does not unmix with key2 to an AES key and vector");
    }
}

void SecureStorage::Initialize() {
    if (encrypted) {
        try {
            LoadKeys();
        } catch (const ConfigurationError&) {
            Load();  // set up empty: without a key no slot can be read
            // The caller learns of the failure, yet getters and setters already work on the empty
            // map.
            throw;
        }
    }
    Load();
}

std::optional<SecureStorage::Dictionary> SecureStorage::ReadSlot(std::string_view text,
                                                                 std::int64_t& generation) const {
    std::optional<Dictionary> map = DeserializeData(text, compressed, Key());
    if (map) {
        // The generation is parsed before its entry is removed, because Find returns a pointer
        // into the map. Removing it keeps this bookkeeping entry out of the map that callers use.
        // For unreadable text the output stays as passed in.
        generation = ParseGeneration(map->Find(GENERATION_KEY));
        map->Remove(GENERATION_KEY);
    }
    return map;
}

void SecureStorage::Load() {
    // Whatever an earlier load left in memory is dropped first, entries not yet saved included.
    _data.reset();
    _currentSlot.reset();
    _lastLoad = LoadOutcome::NoSlot;
    _generation = 0;
    const Platform::PreferenceStore& store = PreferenceStore();
    const std::optional<std::int32_t> pointer = StoredPointer();
    const std::int32_t reference = pointer.value_or(0);
    if (!CanDecode()) {
        // The key problem was reported when the key was set up; the slots stay unread and untouched.
        _currentSlot = reference;
        _data.emplace();
        return;
    }
    const std::int32_t ring = RingSize();
    bool anySlot = false;
    bool pointerSlotReadable = false;
    std::int32_t best = -1;
    std::int64_t bestGeneration = -1;
    // From the pointer's slot backwards round the ring: on equal generations the first one wins.
    for (std::int32_t back = 0; back < ring; ++back) {
        // Example with 3 slots and pointer 1: the order is 1, 0, 2. If slot 1 is damaged, slot 0
        // has generation 7 and slot 2 has 6, slot 0 is loaded, and the next backup save writes
        // generation 8 into slot 1.
        const std::int32_t slot = Modulo(reference - back, ring);
        const std::string key = SlotKey(preferenceKey, slot);
        anySlot = anySlot || store.HasKey(key);
        std::int64_t generation = 0;
        std::optional<Dictionary> map = ReadSlot(store.GetString(key), generation);
        if (!map) {
            continue;
        }
        // Tracked apart from the choice: a readable but older pointer slot means a newer slot was
        // written without its pointer, which is not reported as damage below.
        pointerSlotReadable = pointerSlotReadable || (pointer && slot == *pointer);
        _generation = std::max(_generation, generation);
        if (generation > bestGeneration) {
            best = slot;
            bestGeneration = generation;
            _data = std::move(map);
        }
    }
    // The loaded slot becomes the current one even if the pointer names another, so the next
    // backup save starts from it and goes to the slot after it.
    _currentSlot = best >= 0 ? best : reference;
    if (!_data) {
        _data.emplace();
    }
    if (!anySlot) {
        return;  // a fresh device
    }
    _lastLoad = best >= 0 ? LoadOutcome::Loaded : LoadOutcome::NothingReadable;
    std::string problem;
    if (best < 0) {
        problem = "No save slot could be read; starting with an empty save";
    } else if (!pointer) {
        problem = "The save slot pointer \"" + preferenceKey + std::string(SLOT_KEY) +
                  "\" does not name a slot of the ring; loaded slot " + std::to_string(best) +
                  ", the newest readable save";
    } else if (best != *pointer && !pointerSlotReadable && !FirstSaveStopped(store)) {
        const std::string current = SlotKey(preferenceKey, *pointer);
        problem = "The current save slot " + std::to_string(*pointer) + " (\"" + current + "\") " +
                  SlotProblem(store, current) + "; loaded the backup in slot " + std::to_string(best) +
                  ", the newest readable save";
    }
    // A reload of the same damaged store is no news.
    if (!problem.empty() && problem != _reportedProblem) {
        DevLog::LogError(LOG_CATEGORY, problem);
    }
    // Stored even when empty, so a problem that comes back after a good load is logged again.
    _reportedProblem = problem;
}

// The first save of a device writes slot 1 and then the pointer: a stop between the two leaves
// neither a pointer nor slot 0, which is no damage.
bool SecureStorage::FirstSaveStopped(const Platform::PreferenceStore& store) const {
    return !store.HasKey(preferenceKey + std::string(SLOT_KEY)) && !store.HasKey(SlotKey(preferenceKey, 0));
}

bool SecureStorage::Replace(std::string_view data) {
    if (!_data || !CanDecode()) {
        return false;
    }
    // The imported generation is dropped and this storage's own count goes on: a text of
    // generation 3 imported at count 12 is next saved as 13 and so outranks the older slots.
    std::int64_t ignored = 0;
    std::optional<Dictionary> map = ReadSlot(data, ignored);
    if (!map) {
        return false;
    }
    // The text was parsed into a local map first, so a refused import leaves the current data
    // alone.
    _data = std::move(map);
    _hasChanged = true;
    return true;
}

std::optional<SecureStorage::Dictionary> SecureStorage::DeserializeData(std::string_view data,
                                                                        bool compressed,
                                                                        const AESConfiguration* encryption) {
    // An empty text, as from an unused slot, is no error and is not logged.
    if (data.empty()) {
        return std::nullopt;
    }
    try {
        return SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(data, std::nullopt,
                                                                                      compressed, encryption);
    } catch (const std::exception& e) {
        DevLog::LogError(LOG_CATEGORY, std::string("DeserializeData error: ") + e.what());
        return std::nullopt;
    }
}

bool SecureStorage::CanRead(std::string_view data) {
    if (encrypted && !_keystore) {
        // Lets the check work before Initialize; bad key material then throws ConfigurationError
        // instead of giving false.
        LoadKeys();
    }
    return CanDecode() && DeserializeData(data, compressed, Key()).has_value();
}

bool SecureStorage::WriteFailed(std::string_view what) {
    // The app's own store reports each outage once itself; a line per save would repeat it.
    if (!PreferenceStore().ReportsFailures()) {
        DevLog::LogError(LOG_CATEGORY, std::string(what) + ": " + PreferenceStore().LastError());
    }
    _hasChanged = true;  // the next save retries
    return false;
}

// The slot text of the map with the next generation; empty when serialisation failed.
std::string SecureStorage::WriteSlot() {
    // Stops at the largest value, because adding one to it would be signed overflow.
    const std::int64_t generation =
        _generation < std::numeric_limits<std::int64_t>::max() ? _generation + 1 : _generation;
    // The entry is in the map only while it is serialised. Going to the map directly, not through
    // SetString, leaves the changed mark alone.
    _data->Set(std::string(GENERATION_KEY), std::to_string(generation));
    std::string text = SerializationUtility::SerializeToBase64(*_data, compressed, Key());
    _data->Remove(GENERATION_KEY);
    if (!IsBlank(text)) {
        // Counts up once a text exists, whether or not it is stored later. A failed write only
        // leaves a gap, and Load cares about order alone.
        _generation = generation;
    }
    return text;
}

bool SecureStorage::Save(bool useBackup) {
    // False therefore also means that there was nothing to write, not just that writing failed.
    if (!_hasChanged || !_data) {
        return false;
    }
    if (!CanDecode()) {
        // Never in the clear: the stored saves stay as they are until the key material is mended.
        DevLog::LogError(LOG_CATEGORY, "Save skipped: " +
                                           (_keyError.empty() ? std::string("no key is loaded") : _keyError));
        return false;
    }
    _hasChanged = false;
    const std::string text = WriteSlot();
    if (IsBlank(text)) {
        DevLog::LogError(LOG_CATEGORY, "Save skipped due to previous error");
        return false;
    }
    try {
        Platform::PreferenceStore& store = PreferenceStore();
        // A backup save spares the current slot: from slot 1 of 3 it writes slot 2, flushes, and
        // then sets the pointer to 2. Without backup the current slot is overwritten and the
        // pointer stays.
        const std::int32_t slot = useBackup ? NextSlot() : CurrentSlot();
        store.SetString(SlotKey(preferenceKey, slot), text);
        if (!store.Flush()) {
            return WriteFailed("The save could not be written");
        }
        // Moved only after the text was flushed. After a failed first flush a retry uses the same
        // slot again; after a failed pointer flush it goes on to the following one.
        _currentSlot = slot;
        if (useBackup) {
            SetCurrentSlot(preferenceKey, slot);
            if (!store.Flush()) {
                return WriteFailed("The save slot pointer could not be written");
            }
        }
        return true;
    } catch (const std::exception& e) {
        DevLog::LogException(LOG_CATEGORY, e);
        // The mark was cleared before writing, so it is set again to let the next save retry.
        _hasChanged = true;
        return false;
    }
}

void SecureStorage::ClearSave() {
    if (!_data) {
        return;
    }
    _data->Clear();
    _hasChanged = false;
    if (!CanDecode()) {
        return;
    }
    // An empty map rather than no entry: a missing current slot would load the backup again.
    const std::string text = WriteSlot();
    if (!IsBlank(text)) {
        // The empty map carries the next generation, so Load prefers it to older saves left in the
        // other slots.
        PreferenceStore().SetString(PreferenceKey(), text);
    }
}

std::int32_t SecureStorage::GetInt(std::string_view key, std::int32_t defaultValue) const {
    if (!_data) {
        return defaultValue;
    }
    const std::string* value = _data->Find(key);
    if (value == nullptr) {
        return defaultValue;
    }
    // Text that is no 32-bit integer, such as "abc", gives the default just like a missing key.
    return ParseInt(*value).value_or(defaultValue);
}

std::string SecureStorage::GetString(std::string_view key, std::string_view defaultValue) const {
    if (_data) {
        if (const std::string* value = _data->Find(key)) {
            return *value;
        }
    }
    return std::string(defaultValue);
}

void SecureStorage::SetInt(std::string_view key, std::int32_t value) {
    // Numbers are kept as decimal text, so GetString returns "7" for a stored 7.
    SetString(key, std::to_string(value));
}

void SecureStorage::SetString(std::string_view key, std::string_view value) {
    // Getters fall back to their default before loading, but a write has no map to go into, so it
    // throws instead of losing the value.
    if (!_data) {
        throw std::logic_error("SecureStorage used before Initialize");
    }
    _data->Set(std::string(key), std::string(value));
    // Set even when the new value equals the old one, so the next Save writes in that case too.
    _hasChanged = true;
}

}  // namespace Fennowcraft
