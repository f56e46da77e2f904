#include "platform/system/preference_store.hpp"

#include <sqlite3.h>

#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/core/app_paths.hpp"
#include "platform/system/log.hpp"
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
    using Values = std::map<std::string, Value, std::less<>>;

    std::filesystem::path file;
    Mode mode = Mode::ReadWrite;
    sqlite3* db = nullptr;
    Values values;
    std::set<std::string, std::less<>> pending;  // keys changed since the last flush
    bool pendingDeleteAll = false;
    std::string lastError;
    Statement upsert;
    Statement remove;
    // Resilient only: `db` is open and `values` came from it (else the values live in memory).
    bool attached = false;
    // The database called the file damaged (corrupt, or not a database at all).
    bool damaged = false;
    // The current outage has been written to the platform log.
    bool faultReported = false;
    // The rows of a file that read in full but failed the structure check.
    Values salvaged;

    ~Impl() { Close(); }

    void Close() {
        sqlite3_finalize(upsert.handle);
        upsert.handle = nullptr;
        sqlite3_finalize(remove.handle);
        remove.handle = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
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

    // Raises the store's error, first noting whether the database called the file damaged.
    [[noreturn]] void Fail(std::string_view what) {
        const int code = db != nullptr ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) damaged = true;
        throw PreferenceStoreError(Error(what));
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

    // Opens the file (`how` is ReadWrite or ReadOnly) and reads every value into `into`. On
    // failure raises `PreferenceStoreError` with the connection closed and `into` untouched.
    void Open(Mode how, Values& into) {
        if (how == Mode::ReadOnly && !std::filesystem::exists(file)) {
            throw PreferenceStoreError("the preference store does not exist (" + file.string() + ")");
        }
        const int flags = how == Mode::ReadOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const std::string name = how == Mode::ReadOnly ? ReadOnlyUri() : file.string();
        try {
            if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
                Fail("cannot open the preference store");
            }
            sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
            sqlite3_extended_result_codes(db, 1);
            Values read;
            bool keysAreText = true;
            if (how == Mode::ReadOnly || !IsEmptyDatabase()) {
                // Read before anything is written: a file that cannot be read is left as it is.
                keysAreText = ReadAll(how, read);
            }
            // Also when it looks empty: a file whose table list was lost still has its pages.
            CheckStructure(read, keysAreText);
            if (how == Mode::ReadWrite) {
                // WAL keeps the last committed state intact whatever instant the process dies at;
                // FULL syncs every commit so that it also survives a power cut. If the file cannot
                // be switched (read-only media), reading still works and flushes report failure.
                Exec("PRAGMA journal_mode=WAL");
                Exec("PRAGMA synchronous=FULL");
                Exec(
                    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value) "
                    "WITHOUT ROWID");
            }
            into = std::move(read);
        } catch (const PreferenceStoreError&) {
            // Closing the last connection would checkpoint the write-ahead log into the file;
            // a file that could not be read stays as it was, its log beside it.
            if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Close();
            throw;
        }
    }

    // Returns false when some key is not stored as text (see `CheckStructure`).
    bool ReadAll(Mode how, Values& into) {
        bool keysAreText = true;
        Statement select;
        const int rc =
            sqlite3_prepare_v2(db, "SELECT key, value FROM preferences", -1, &select.handle, nullptr);
        if (rc != SQLITE_OK) {
            // A read-only open of a file that never held a value has no table yet: empty store.
            if (how == Mode::ReadOnly && sqlite3_errcode(db) == SQLITE_ERROR && IsEmptyDatabase()) {
                return true;
            }
            Fail("cannot read the preference store");
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select.handle)) == SQLITE_ROW) {
            if (sqlite3_column_type(select.handle, 0) != SQLITE_TEXT) keysAreText = false;
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0));
            std::string key(keyText != nullptr ? keyText : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0)));
            if (sqlite3_column_type(select.handle, 1) == SQLITE_INTEGER) {
                into[std::move(key)] = static_cast<std::int32_t>(sqlite3_column_int(select.handle, 1));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 1));
                into[std::move(key)] =
                    std::string(text != nullptr ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 1)));
            }
        }
        if (step != SQLITE_DONE) {
            Fail("cannot read the preference store");
        }
        return keysAreText;
    }

    // Some damage reads without complaint: a page whose keys are out of order still gives every
    // row to a scan, but lookups miss those keys, so a write adds a second copy, a delete leaves
    // the first and the file ends malformed after flushes that succeeded. The database's own
    // check finds it before anything is written; the full check, since only it sees the key
    // order, and on a store this small it costs less than reading the values. The rows read
    // are kept in `salvaged` for a `Resilient` store to go on with.
    //
    // A key stored as bytes or a number passes that check, yet a scan reads it as the text it
    // spells while a lookup by that text misses it: the same kind of damage, as this store only
    // ever writes text keys.
    void CheckStructure(Values& read, bool keysAreText) {
        Statement check;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check.handle, nullptr) != SQLITE_OK ||
            sqlite3_step(check.handle) != SQLITE_ROW) {
            Fail("cannot check the preference store");
        }
        const auto text = [&check] {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
            return std::string(line != nullptr ? line : "");
        };
        std::string verdict = text();
        if (verdict == "ok") {
            if (keysAreText) return;
            verdict = "a key is not stored as text";
        }
        // The first line may only name the database; the fault follows it.
        while (verdict.starts_with("***") && sqlite3_step(check.handle) == SQLITE_ROW) verdict = text();
        damaged = true;
        const std::string error = "the preference store is damaged: " + verdict + " (" + file.string() + ")";
        salvaged = std::move(read);
        throw PreferenceStoreError(error);
    }

    bool IsEmptyDatabase() {
        Statement count;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &count.handle, nullptr) !=
            SQLITE_OK) {
            return false;
        }
        return sqlite3_step(count.handle) == SQLITE_ROW && sqlite3_column_int(count.handle, 0) == 0;
    }

    // --- Resilient: running in memory and getting back to the file ---------------------------

    void Report(std::string_view consequence) {
        if (faultReported) return;
        faultReported = true;
        Log::Write(LogKind::Error, LOG_TAG, lastError + "; " + std::string(consequence));
    }

    void OpenResilient() {
        try {
            Open(Mode::ReadWrite, values);
            attached = true;
            return;
        } catch (const PreferenceStoreError& e) {
            lastError = e.what();
        }
        // The file may still be readable (a read-only folder): the app goes on with its values.
        const bool damagedBefore = damaged;
        try {
            Open(Mode::ReadOnly, values);
            Close();
            Report(
                "a read-only look could read it: the app goes on with its values and keeps changes in "
                "memory until the store can be written");
        } catch (const PreferenceStoreError& e) {
            if (damaged && !damagedBefore) lastError = e.what();  // the damage is the reason to give
            if (!salvaged.empty()) {
                values = std::move(salvaged);
                salvaged.clear();
                Report(
                    "the app goes on with the values it could read; the damaged file is kept and moved "
                    "aside at the next flush");
            } else {
                Report(damaged ? "the app goes on without its values; the damaged file is kept and moved "
                                 "aside at the next flush"
                               : "the app goes on without its values and keeps changes in memory until the "
                                 "store can be written");
            }
        }
    }

    // Opens the file again for a flush, taking its values under the changes made meanwhile; a file
    // found damaged is moved aside and replaced by a new one holding the values in memory.
    bool Reattach() {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        if (!damaged) {
            Values stored;
            try {
                Open(Mode::ReadWrite, stored);
                TakeStored(std::move(stored));
                attached = true;
                return true;
            } catch (const PreferenceStoreError& e) {
                lastError = e.what();
                salvaged.clear();  // memory holds the values to go on with
                if (!damaged) return false;
            }
        }
        if (!MoveAside()) return false;
        Values none;
        try {
            Open(Mode::ReadWrite, none);
        } catch (const PreferenceStoreError& e) {
            lastError = e.what();
            return false;
        }
        damaged = false;
        attached = true;
        pendingDeleteAll = false;
        for (const auto& [key, value] : values) pending.insert(key);
        return true;
    }

    // The file's values, with this store's unflushed changes on top.
    void TakeStored(Values stored) {
        if (pendingDeleteAll) return;  // everything the file holds is to go: memory is complete
        for (const std::string& key : pending) {
            const auto found = values.find(key);
            if (found != values.end()) {
                stored.insert_or_assign(key, found->second);
            } else {
                stored.erase(key);
            }
        }
        values = std::move(stored);
    }

    // Renames the damaged file and its log files to the first free backup name.
    bool MoveAside() {
        namespace fs = std::filesystem;
        std::error_code error;
        std::string backup = file.string() + std::string(DAMAGED_SUFFIX);
        for (int n = 2; fs::exists(backup, error) || fs::exists(backup + "-wal", error); ++n) {
            backup = file.string() + std::string(DAMAGED_SUFFIX) + "-" + std::to_string(n);
        }
        // The write-ahead log goes first and must go: left beside a new file it would be replayed
        // into it.
        const std::string wal = file.string() + "-wal";
        std::error_code walError;
        const bool hasWal = fs::exists(wal, walError);
        const bool hasFile = fs::exists(file, error);
        if (walError) error = walError;
        if (!hasWal && !hasFile && !error) return true;  // gone meanwhile: nothing left to keep
        if (hasWal && !error) fs::rename(wal, backup + "-wal", error);
        if (hasFile && !error) fs::rename(file, backup, error);
        if (error) {
            if (hasWal) {
                std::error_code ignored;
                fs::rename(backup + "-wal", wal, ignored);
            }
            lastError = "cannot move the damaged preference store aside: " + error.message() + " (" +
                        file.string() + ")";
            return false;
        }
        std::error_code ignored;
        fs::remove(file.string() + "-shm", ignored);  // an index of the log, rebuilt from it
        Log::Write(LogKind::Error, LOG_TAG,
                   "the damaged preference store " + file.string() + " was kept as " + backup +
                       "; a new store holds the values from now on");
        return true;
    }

    // --- Writing --------------------------------------------------------------------------------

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
        if (mode == Mode::Resilient && !attached && !Reattach()) {
            Report("changes are kept in memory and written at the next flush that succeeds");
            return false;
        }
        if (!Exec("BEGIN IMMEDIATE")) {
            return WriteFailed("cannot start writing the preference store");
        }
        if (!WritePending() || !Exec("COMMIT")) {
            return WriteFailed("cannot write the preference store");
        }
        pending.clear();
        pendingDeleteAll = false;
        lastError.clear();
        if (faultReported) {
            faultReported = false;
            Log::Write(LogKind::Log, LOG_TAG,
                       "the preference store is written again (" + file.string() + ")");
        }
        return true;
    }

    bool WriteFailed(std::string_view what) {
        lastError = Error(what);
        const int code = sqlite3_errcode(db) & 0xff;
        if (sqlite3_get_autocommit(db) == 0) {
            Exec("ROLLBACK");
        }
        if (mode == Mode::Resilient) {
            // The next flush opens the file afresh: a connection that the database opened
            // read-only, or that lost its file, never becomes writable again by itself.
            if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) damaged = true;
            Close();
            attached = false;
            Report("changes are kept in memory and written at the next flush that succeeds");
        }
        return false;
    }
};

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Mode mode)
    : _impl(std::make_unique<Impl>()) {
    _impl->file = file;
    _impl->mode = mode;
    if (mode == Mode::Resilient) {
        _impl->OpenResilient();
    } else {
        _impl->Open(mode, _impl->values);
    }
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
    const std::filesystem::path file = AppPaths::DataDirectory() / FILE_NAME;
    if (!store || store->File() != file) {
        CloseDefault();
        std::error_code ignored;
        std::filesystem::create_directories(AppPaths::DataDirectory(), ignored);
        store = std::make_unique<PreferenceStore>(file, Mode::Resilient);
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
    const auto found = _impl->values.find(key);
    if (found != _impl->values.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return std::string(defaultValue);
}

std::optional<std::string> PreferenceStore::FindString(std::string_view key) const {
    const auto found = _impl->values.find(key);
    if (found != _impl->values.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return std::nullopt;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return FindInt(key).value_or(defaultValue);
}

std::optional<std::int32_t> PreferenceStore::FindInt(std::string_view key) const {
    const auto found = _impl->values.find(key);
    if (found != _impl->values.end()) {
        if (const auto* number = std::get_if<std::int32_t>(&found->second)) {
            return *number;
        }
    }
    return std::nullopt;
}

bool PreferenceStore::HasKey(std::string_view key) const { return _impl->values.contains(key); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    _impl->values.insert_or_assign(std::string(key), Value(std::string(value)));
    _impl->pending.emplace(key);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    _impl->values.insert_or_assign(std::string(key), Value(value));
    _impl->pending.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = _impl->values.find(key);
    if (found != _impl->values.end()) {
        _impl->values.erase(found);
        _impl->pending.emplace(key);
    }
}

void PreferenceStore::DeleteAll() {
    _impl->values.clear();
    _impl->pending.clear();
    _impl->pendingDeleteAll = true;
}

bool PreferenceStore::Flush() {
#ifdef __EMSCRIPTEN__
    // The file lives in memory until the browser's storage has it.
    const bool wrote = HasPendingChanges();
    const bool ok = _impl->Flush();
    if (ok && wrote) PersistBrowserStorage();
    return ok;
#else
    return _impl->Flush();
#endif
}

bool PreferenceStore::HasPendingChanges() const { return !_impl->pending.empty() || _impl->pendingDeleteAll; }

const std::string& PreferenceStore::LastError() const { return _impl->lastError; }

bool PreferenceStore::InMemoryOnly() const { return _impl->mode == Mode::Resilient && !_impl->attached; }

bool PreferenceStore::ReportsFailures() const { return _impl->mode == Mode::Resilient; }

const std::filesystem::path& PreferenceStore::File() const { return _impl->file; }

}  // namespace Platform
