#pragma once
// The device's preference store: named text and 32-bit integer values kept in a SQLite file.
//
// Values live in memory; `Flush` writes every change since the last flush to disk as one
// durable transaction (WAL, synchronous=FULL), so after a crash at any instant the file holds
// exactly the state of the last successful flush. A flush that fails (read-only file, full
// disk, locked database) returns false, leaves the file at its previous state and keeps the
// changes pending, so a later flush retries them. Keys and values are bound as SQL parameters.
//
// A key holds one value of one kind: reading it as the other kind gives the default.
//
// Opening checks the file's structure as well as reading every value: a file that reads but fails
// the database's structure check (keys out of order, pages that disagree) counts as damaged, since
// writing into it would lose or bring back values. Strict modes raise `PreferenceStoreError`.
//
// The app's own store (`Default`, mode `Resilient`) never stops the app over its file. A file that
// cannot be opened or read (a damaged database, a folder that is read-only or missing) leaves the
// store in memory: it starts with whatever a read-only look could still read (nothing when the
// file cannot be read at all; every row of a damaged file that still reads in full), keeps every
// change, and each `Flush` tries the file again, so once the disk can be written the changes land. A file
// that the database reports as damaged is never written to or deleted: the first flush renames it (with its
// log files) to the first free name of "preferences.sqlite.damaged", "preferences.sqlite.damaged-2", ... and
// starts a new file with the values in memory, so its bytes stay for recovery and the game can save again.
// Each outage is written to the platform log once, when it begins (and the move aside once), not at every
// flush. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// Raised when the store's file cannot be opened or read (missing folder, not a database).
class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    enum class Mode {
        ReadWrite,  // created if needed; a file that cannot be opened or read raises
        ReadOnly,   // never writes, creates no file; a missing or unreadable file raises
        Resilient,  // as ReadWrite, but a file that cannot be used leaves the store in memory (above)
    };

    // Opens (ReadWrite, Resilient: creating if needed) the store file and reads all values.
    // Raises `PreferenceStoreError` when the file cannot be opened or is not a store, except in
    // `Resilient` mode, where `LastError` then tells why the store runs in memory.
    explicit PreferenceStore(const std::filesystem::path& file, Mode mode = Mode::ReadWrite);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store of the app's data directory ("preferences.sqlite" inside
    // `AppPaths::DataDirectory()`), opened `Resilient` on first use and reopened when the data
    // directory has changed since. Pending changes of a store being replaced are flushed first.
    static PreferenceStore& Default();
    // Flushes and closes the default store (before a fork, or at exit).
    static void CloseDefault();
    static constexpr std::string_view FILE_NAME = "preferences.sqlite";
    static constexpr std::string_view LOG_TAG = "PreferenceStore";
    static constexpr std::string_view DAMAGED_SUFFIX = ".damaged";

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    // The value when `key` holds one of that kind; none when it is absent or of the other kind.
    std::optional<std::string> FindString(std::string_view key) const;
    std::optional<std::int32_t> FindInt(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes pending changes in one transaction. True when nothing was pending or all of it is
    // now on disk; false (with the reason in `LastError`) when nothing of it was written.
    bool Flush();
    bool HasPendingChanges() const;
    const std::string& LastError() const;
    // True while a `Resilient` store holds its values in memory only (its file could not be used).
    bool InMemoryOnly() const;
    // True when the store writes its own failures to the platform log (`Resilient`), so that
    // callers need not repeat them.
    bool ReportsFailures() const;

    const std::filesystem::path& File() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform
