#include "platform/system/preference_store.hpp"

#include <sqlite3.h>

#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/core/app_paths.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/system/browser_storage.hpp"
#endif

namespace Platform {

namespace {

using Value = std::variant<std::string, std::int32_t>;

// How long a flush waits for a lock held by another connection before it fails.
constexpr int BUSY_TIMEOUT_MS = 250;

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

struct PreferenceStore::Impl {
    std::filesystem::path file;
    Mode mode = Mode::ReadWrite;
    sqlite3* db = nullptr;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> pending;  // keys changed since the last flush
    bool pendingDeleteAll = false;
    std::string lastError;
    Statement upsert;
    Statement remove;

    ~Impl() {
        sqlite3_finalize(upsert.handle);
        upsert.handle = nullptr;
        sqlite3_finalize(remove.handle);
        remove.handle = nullptr;
        sqlite3_close_v2(db);
    }

    std::string Error(std::string_view what) const {
        std::string text(what);
        text += ": ";
        text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        text += " (";
        text += file.string();
        text += ")";
        return text;
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // A read-only look at a store that no writer has open (no write-ahead log beside it) reads
    // the file alone, so that looking leaves no side files behind.
    std::string ReadOnlyUri() const {
        std::string uri = "file:";
        for (const char c : file.string()) {
            switch (c) {
                case '%':
                    uri += "%25";
                    break;
                case '?':
                    uri += "%3f";
                    break;
                case '#':
                    uri += "%23";
                    break;
                default:
                    uri += c;
            }
        }
        uri += "?mode=ro";
        std::error_code ignored;
        if (!std::filesystem::exists(file.string() + "-wal", ignored)) {
            uri += "&immutable=1";
        }
        return uri;
    }

    void Open() {
        if (mode == Mode::ReadOnly && !std::filesystem::exists(file)) {
            throw PreferenceStoreError("the preference store does not exist (" + file.string() + ")");
        }
        const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const std::string name = mode == Mode::ReadOnly ? ReadOnlyUri() : file.string();
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            throw PreferenceStoreError(Error("cannot open the preference store"));
        }
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        sqlite3_extended_result_codes(db, 1);
        if (mode == Mode::ReadWrite) {
            // WAL keeps the last committed state intact whatever instant the process dies at;
            // FULL syncs every commit so that it also survives a power cut. If the file cannot
            // be switched (read-only media), reading still works and flushes report failure.
            Exec("PRAGMA journal_mode=WAL");
            Exec("PRAGMA synchronous=FULL");
            Exec(
                "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
                "ROWID");
        }
        ReadAll();
    }

    void ReadAll() {
        Statement select;
        const int rc =
            sqlite3_prepare_v2(db, "SELECT key, value FROM preferences", -1, &select.handle, nullptr);
        if (rc != SQLITE_OK) {
            // A read-only open of a file that never held a value has no table yet: empty store.
            if (mode == Mode::ReadOnly && sqlite3_errcode(db) == SQLITE_ERROR && IsEmptyDatabase()) {
                return;
            }
            throw PreferenceStoreError(Error("cannot read the preference store"));
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select.handle)) == SQLITE_ROW) {
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0));
            std::string key(keyText != nullptr ? keyText : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0)));
            if (sqlite3_column_type(select.handle, 1) == SQLITE_INTEGER) {
                values[std::move(key)] = static_cast<std::int32_t>(sqlite3_column_int(select.handle, 1));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 1));
                values[std::move(key)] =
                    std::string(text != nullptr ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 1)));
            }
        }
        if (step != SQLITE_DONE) {
            throw PreferenceStoreError(Error("cannot read the preference store"));
        }
    }

    bool IsEmptyDatabase() {
        Statement count;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &count.handle, nullptr) !=
            SQLITE_OK) {
            return false;
        }
        return sqlite3_step(count.handle) == SQLITE_ROW && sqlite3_column_int(count.handle, 0) == 0;
    }

    bool Prepare(Statement& statement, const char* sql) {
        return statement.handle != nullptr ||
               sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr) == SQLITE_OK;
    }

    bool WriteKey(const std::string& key) {
        const auto found = values.find(key);
        Statement& statement = found == values.end() ? remove : upsert;
        sqlite3_stmt* s = statement.handle;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (found != values.end()) {
            if (const auto* text = std::get_if<std::string>(&found->second)) {
                sqlite3_bind_text64(s, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
            } else {
                sqlite3_bind_int(s, 2, std::get<std::int32_t>(found->second));
            }
        }
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return ok;
    }

    bool WritePending() {
        if (!Prepare(upsert,
                     "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value") ||
            !Prepare(remove, "DELETE FROM preferences WHERE key = ?1")) {
            return false;
        }
        if (pendingDeleteAll && !Exec("DELETE FROM preferences")) {
            return false;
        }
        for (const std::string& key : pending) {
            if (!WriteKey(key)) {
                return false;
            }
        }
        return true;
    }

    bool Flush() {
        if (pending.empty() && !pendingDeleteAll) {
            return true;
        }
        if (mode == Mode::ReadOnly) {
            lastError = "the preference store is open read-only (" + file.string() + ")";
            return false;
        }
        if (!Exec("BEGIN IMMEDIATE")) {
            lastError = Error("cannot start writing the preference store");
            return false;
        }
        if (!WritePending() || !Exec("COMMIT")) {
            lastError = Error("cannot write the preference store");
            if (sqlite3_get_autocommit(db) == 0) {
                Exec("ROLLBACK");
            }
            return false;
        }
        pending.clear();
        pendingDeleteAll = false;
        lastError.clear();
        return true;
    }
};

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Mode mode)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file;
    impl_->mode = mode;
    impl_->Open();
}

PreferenceStore::~PreferenceStore() = default;

namespace {

std::unique_ptr<PreferenceStore>& DefaultSlot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

}  // namespace

PreferenceStore& PreferenceStore::Default() {
    auto& store = DefaultSlot();
    const std::filesystem::path file = AppPaths::DataDirectory() / FileName;
    if (!store || store->File() != file) {
        CloseDefault();
        std::error_code ignored;
        std::filesystem::create_directories(AppPaths::DataDirectory(), ignored);
        store = std::make_unique<PreferenceStore>(file);
    }
    return *store;
}

void PreferenceStore::CloseDefault() {
    auto& store = DefaultSlot();
    if (store) {
        store->Flush();
        store.reset();
    }
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = impl_->values.find(key);
    if (found != impl_->values.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return std::string(defaultValue);
}

std::optional<std::string> PreferenceStore::FindString(std::string_view key) const {
    const auto found = impl_->values.find(key);
    if (found != impl_->values.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return std::nullopt;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto found = impl_->values.find(key);
    if (found != impl_->values.end()) {
        if (const auto* number = std::get_if<std::int32_t>(&found->second)) {
            return *number;
        }
    }
    return defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.contains(key); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    impl_->values.insert_or_assign(std::string(key), Value(std::string(value)));
    impl_->pending.emplace(key);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    impl_->values.insert_or_assign(std::string(key), Value(value));
    impl_->pending.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = impl_->values.find(key);
    if (found != impl_->values.end()) {
        impl_->values.erase(found);
        impl_->pending.emplace(key);
    }
}

void PreferenceStore::DeleteAll() {
    impl_->values.clear();
    impl_->pending.clear();
    impl_->pendingDeleteAll = true;
}

bool PreferenceStore::Flush() {
#ifdef __EMSCRIPTEN__
    // The file lives in memory until the browser's storage has it.
    const bool wrote = HasPendingChanges();
    const bool ok = impl_->Flush();
    if (ok && wrote) PersistBrowserStorage();
    return ok;
#else
    return impl_->Flush();
#endif
}

bool PreferenceStore::HasPendingChanges() const { return !impl_->pending.empty() || impl_->pendingDeleteAll; }

const std::string& PreferenceStore::LastError() const { return impl_->lastError; }

const std::filesystem::path& PreferenceStore::File() const { return impl_->file; }

}  // namespace Platform
