#include "framework/serialization/secure_storage.hpp"

#include <charconv>
#include <exception>
#include <string>

#include "framework/log/dev_log.hpp"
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
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::int32_t Modulo(std::int32_t value, std::int32_t ring) { return ((value % ring) + ring) % ring; }

}  // namespace

SecureStorage::~SecureStorage() {
    if (keystore_ && saveOnQuit) {
        try {
            Save(true);
        } catch (const std::exception& e) {
            DevLog::LogException(LOG_CATEGORY, e);
        }
    }
}

Platform::PreferenceStore& SecureStorage::PreferenceStore() const {
    return store_ != nullptr ? *store_ : Platform::PreferenceStore::Default();
}

std::string SecureStorage::SlotKey(std::string_view key, std::int32_t slot) {
    std::string text(key);
    if (slot > 0) {
        text += '_';
        text += std::to_string(slot);
    }
    return text;
}

std::int32_t SecureStorage::GetCurrentSlot(std::string_view saveKey) const {
    return PreferenceStore().GetInt(std::string(saveKey) + std::string(SLOT_KEY), 0);
}

std::int32_t SecureStorage::GetNextSlot(std::string_view saveKey) const {
    const std::int32_t base = loadedBackupSlot_ ? *loadedBackupSlot_ : GetCurrentSlot(saveKey);
    return Modulo(base + 1, RingSize());
}

std::string SecureStorage::GetCurrentSlotKey(std::string_view key) const {
    return SlotKey(key, GetCurrentSlot(key));
}

std::string SecureStorage::GetNextSlotKey(std::string_view key) const {
    return SlotKey(key, GetNextSlot(key));
}

void SecureStorage::SetCurrentSlot(std::string_view saveKey, std::int32_t slot) {
    PreferenceStore().SetInt(std::string(saveKey) + std::string(SLOT_KEY), slot);
}

std::int32_t SecureStorage::CurrentSlot() const { return GetCurrentSlot(preferenceKey); }

std::int32_t SecureStorage::NextSlot() const { return GetNextSlot(preferenceKey); }

std::string SecureStorage::PreferenceKey() const { return GetCurrentSlotKey(preferenceKey); }

bool SecureStorage::AreKeysSet() const { return !IsBlank(key1) && !IsBlank(key2); }

const AesConfiguration* SecureStorage::Key() const {
    return encrypted && keystore_ ? keystore_->Configuration() : nullptr;
}

void SecureStorage::LoadKeys() {
    keystore_.emplace();
    if (!AreKeysSet()) {
        throw ConfigurationError(std::string(MISSING_KEY_MESSAGE));
    }
    if (!keystore_->LoadData(key1, key2)) {
        DevLog::LogWarning(LOG_CATEGORY, "Could not load data");
    }
}

void SecureStorage::Initialize() {
    if (encrypted) {
        LoadKeys();
    }
    Load();
}

void SecureStorage::Load() {
    data_.reset();
    loadedBackupSlot_.reset();
    Platform::PreferenceStore& store = PreferenceStore();
    const std::int32_t current = GetCurrentSlot(preferenceKey);
    const std::string text = store.GetString(SlotKey(preferenceKey, current));
    data_ = DeserializeData(text, compressed, Key());
    if (!data_ && !text.empty()) {
        // The current slot is damaged (or under another key): the newest readable backup is
        // better than starting empty and overwriting it with the next save.
        const std::int32_t ring = RingSize();
        for (std::int32_t back = 1; back < ring && !data_; ++back) {
            const std::int32_t slot = Modulo(current - back, ring);
            data_ = DeserializeData(store.GetString(SlotKey(preferenceKey, slot)), compressed, Key());
            if (data_) {
                loadedBackupSlot_ = slot;
                DevLog::LogError(LOG_CATEGORY, "The current save slot " + std::to_string(current) +
                                                   " could not be read; loaded the backup in slot " +
                                                   std::to_string(slot));
            }
        }
        if (!data_) {
            DevLog::LogError(LOG_CATEGORY, "No save slot could be read; starting with an empty save");
        }
    }
    if (!data_) {
        data_.emplace();
    }
}

std::optional<SecureStorage::Dictionary> SecureStorage::DeserializeData(std::string_view data,
                                                                        bool compressed,
                                                                        const AesConfiguration* encryption) {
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
    if (encrypted && !keystore_) {
        LoadKeys();
    }
    return DeserializeData(data, compressed, Key()).has_value();
}

bool SecureStorage::WriteFailed(std::string_view what) {
    // The app's own store reports each outage once itself; a line per save would repeat it.
    if (!PreferenceStore().ReportsFailures()) {
        DevLog::LogError(LOG_CATEGORY, std::string(what) + ": " + PreferenceStore().LastError());
    }
    hasChanged_ = true;  // the next save retries
    return false;
}

bool SecureStorage::Save(bool useBackup) {
    if (!hasChanged_ || !data_) {
        return false;
    }
    hasChanged_ = false;
    const std::string text = SerializationUtility::SerializeToBase64(*data_, compressed, Key());
    if (IsBlank(text)) {
        DevLog::LogError(LOG_CATEGORY, "Save skipped due to previous error");
        return false;
    }
    try {
        Platform::PreferenceStore& store = PreferenceStore();
        const std::int32_t slot = useBackup ? GetNextSlot(preferenceKey) : GetCurrentSlot(preferenceKey);
        store.SetString(SlotKey(preferenceKey, slot), text);
        if (!store.Flush()) {
            return WriteFailed("The save could not be written");
        }
        if (useBackup) {
            SetCurrentSlot(preferenceKey, slot);
            if (!store.Flush()) {
                return WriteFailed("The save slot pointer could not be written");
            }
        }
        loadedBackupSlot_.reset();
        return true;
    } catch (const std::exception& e) {
        DevLog::LogException(LOG_CATEGORY, e);
        hasChanged_ = true;
        return false;
    }
}

void SecureStorage::ClearSave() {
    PreferenceStore().DeleteKey(GetCurrentSlotKey(preferenceKey));
    loadedBackupSlot_.reset();
    if (data_) {
        data_->Clear();
        hasChanged_ = false;
    }
}

std::int32_t SecureStorage::GetInt(std::string_view key, std::int32_t defaultValue) const {
    if (!data_) {
        return defaultValue;
    }
    const std::string* value = data_->Find(key);
    if (value == nullptr) {
        return defaultValue;
    }
    return ParseInt(*value).value_or(defaultValue);
}

std::string SecureStorage::GetString(std::string_view key, std::string_view defaultValue) const {
    if (data_) {
        if (const std::string* value = data_->Find(key)) {
            return *value;
        }
    }
    return std::string(defaultValue);
}

void SecureStorage::SetInt(std::string_view key, std::int32_t value) {
    SetString(key, std::to_string(value));
}

void SecureStorage::SetString(std::string_view key, std::string_view value) {
    if (!data_) {
        throw std::logic_error("SecureStorage used before Initialize");
    }
    data_->Set(std::string(key), std::string(value));
    hasChanged_ = true;
}

}  // namespace Fennowcraft
