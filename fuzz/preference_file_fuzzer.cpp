// The preference store's own file, damaged: the first byte picks the mode (bit 0: read-only; else
// bit 1: the app's resilient mode), the rest is the SQLite file (seeds: real stores, so that
// mutations damage pages of a valid file).
//
// Strict modes: opening may fail with `PreferenceStoreError` (an expected answer to a damaged
// file); a store that opens serves every read, takes changes, and either flushes them or reports
// why and keeps them pending. The resilient mode never fails to open: a file it cannot use is
// left as it is (in memory only), and its first flushes either move a damaged file aside, its
// bytes kept, and write a new store, or leave the file untouched with the changes pending. After
// any flush that succeeded, a new strict store on the file opens and reads the changes and every
// value the first store read and did not change. Nothing may crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/system/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;

fs::path file;
fs::path backup;

// The keys the game reads, and one it never writes; the first three are changed by every input.
constexpr std::string_view KEYS[] = {"_secured_", "_secured__LastSlot", "_SaveKey_", "_secured__1", "x"};
constexpr std::size_t CHANGED = 3;

struct Read {
    std::optional<std::string> text;
    std::optional<std::int32_t> number;
    bool operator==(const Read&) const = default;
};

std::vector<Read> ReadEverything(const PreferenceStore& store) {
    std::vector<Read> values;
    for (const std::string_view key : KEYS) {
        Read read{store.FindString(key), store.FindInt(key)};
        ZH_FUZZ_CHECK(store.HasKey(key) == (read.text || read.number));
        ZH_FUZZ_CHECK(!(read.text && read.number));
        ZH_FUZZ_CHECK(store.GetString(key, "default") == read.text.value_or("default"));
        ZH_FUZZ_CHECK(store.GetInt(key, -7) == read.number.value_or(-7));
        values.push_back(std::move(read));
    }
    return values;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RemoveFiles() {
    std::error_code ignored;
    for (const fs::path& path : {file, backup}) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(path.string() + suffix, ignored);
    }
}

void Change(PreferenceStore& store) {
    store.SetString("_secured_", "slot text");
    store.SetInt("_secured__LastSlot", 1);
    store.DeleteKey("_SaveKey_");
    ZH_FUZZ_CHECK(store.GetString("_secured_") == "slot text" && store.GetInt("_secured__LastSlot") == 1);
    ZH_FUZZ_CHECK(!store.HasKey("_SaveKey_"));
}

// What a flush wrote is on disk, in a file a strict store opens, with the values not changed.
void CheckFlushed(const std::vector<Read>& opened) {
    std::unique_ptr<PreferenceStore> reopened;
    try {
        reopened = std::make_unique<PreferenceStore>(file, PreferenceStore::Mode::ReadOnly);
    } catch (const Platform::PreferenceStoreError& error) {
        Fuzz::Fail(error.what(), __FILE__, __LINE__);  // a flush that succeeded left a bad file
    }
    ZH_FUZZ_CHECK(reopened->GetString("_secured_") == "slot text");
    ZH_FUZZ_CHECK(reopened->GetInt("_secured__LastSlot") == 1);
    ZH_FUZZ_CHECK(!reopened->HasKey("_SaveKey_"));
    const std::vector<Read> now = ReadEverything(*reopened);
    for (std::size_t i = CHANGED; i < now.size(); ++i) ZH_FUZZ_CHECK(now[i] == opened[i]);
}

void FuzzStrict(bool readOnly, const std::string& input) {
    std::unique_ptr<PreferenceStore> store;
    try {
        store = std::make_unique<PreferenceStore>(
            file, readOnly ? PreferenceStore::Mode::ReadOnly : PreferenceStore::Mode::ReadWrite);
    } catch (const Platform::PreferenceStoreError& error) {
        ZH_FUZZ_CHECK(error.what()[0] != '\0');
        ZH_FUZZ_CHECK(Bytes(file) == input);  // a file that could not be used stays as it was
        return;
    }
    const std::vector<Read> opened = ReadEverything(*store);
    Change(*store);
    if (!store->Flush()) {
        ZH_FUZZ_CHECK(store->HasPendingChanges() && !store->LastError().empty());
        ZH_FUZZ_CHECK(store->GetString("_secured_") == "slot text");
        ZH_FUZZ_CHECK(!readOnly || store->LastError().find("read-only") != std::string::npos);
        return;
    }
    ZH_FUZZ_CHECK(!readOnly && !store->HasPendingChanges());
    store.reset();
    CheckFlushed(opened);
}

void FuzzResilient(const std::string& input) {
    PreferenceStore store(file, PreferenceStore::Mode::Resilient);
    const bool inMemory = store.InMemoryOnly();
    ZH_FUZZ_CHECK(!inMemory || !store.LastError().empty());
    ZH_FUZZ_CHECK(!inMemory || Bytes(file) == input);  // opening never writes a file it cannot use
    const std::vector<Read> opened = ReadEverything(store);
    Change(store);
    // A write may find damage the open did not; the next flush then moves the file aside.
    const bool flushed = store.Flush() || store.Flush();
    if (!flushed) {
        ZH_FUZZ_CHECK(store.InMemoryOnly() && store.HasPendingChanges());
        ZH_FUZZ_CHECK(store.GetString("_secured_") == "slot text");
        if (inMemory) ZH_FUZZ_CHECK(Bytes(file) == input);
        return;
    }
    ZH_FUZZ_CHECK(!store.InMemoryOnly() && !store.HasPendingChanges());
    // A file the store could not use at all is kept under the backup name, byte for byte.
    if (inMemory) ZH_FUZZ_CHECK(fs::exists(backup) && Bytes(backup) == input);
    CheckFlushed(opened);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    file = Fuzz::ScratchDirectory() / PreferenceStore::FILE_NAME;
    backup = file.string() + std::string(PreferenceStore::DAMAGED_SUFFIX);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded moded = Fuzz::SplitMode(data, size);
    const std::string input(Platform::AsText(moded.rest));
    RemoveFiles();
    Fuzz::WriteFile(file, input);
    if ((moded.mode & 1) != 0) {
        FuzzStrict(true, input);
    } else if ((moded.mode & 2) != 0) {
        FuzzResilient(input);
    } else {
        FuzzStrict(false, input);
    }
    return 0;
}
