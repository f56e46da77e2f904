// The preference store's own file, damaged: the first byte picks the mode (bit 0: read-only), the
// rest is the SQLite file (seeds: real stores, so that mutations damage pages of a valid file).
// Opening may fail with `PreferenceStoreError` (an expected answer to a damaged file); a store
// that opens serves every read, takes changes, and either flushes them (and then a new store
// on the file reads them back) or reports why and keeps them pending. Nothing may crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/system/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;

fs::path file;

// The keys the game reads, and one it never writes.
constexpr std::string_view kKeys[] = {"_secured_", "_secured__1", "_secured__LastSlot", "_SaveKey_", "x"};

void ReadEverything(const PreferenceStore& store) {
    for (const std::string_view key : kKeys) {
        const bool has = store.HasKey(key);
        const std::optional<std::string> text = store.FindString(key);
        ZH_FUZZ_CHECK(has || !text);
        ZH_FUZZ_CHECK(store.GetString(key, "default") == (text ? *text : "default"));
        (void)store.GetInt(key, -7);
    }
}

void RemoveFiles() {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(file.string() + "-wal", ignored);
    fs::remove(file.string() + "-shm", ignored);
    fs::remove(file.string() + "-journal", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    file = Fuzz::ScratchDirectory() / PreferenceStore::FileName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded input = Fuzz::SplitMode(data, size);
    const bool readOnly = (input.mode & 1) != 0;
    RemoveFiles();
    Fuzz::WriteFile(file, Platform::AsText(input.rest));

    std::unique_ptr<PreferenceStore> store;
    try {
        store = std::make_unique<PreferenceStore>(file, readOnly ? PreferenceStore::Mode::ReadOnly
                                                                 : PreferenceStore::Mode::ReadWrite);
    } catch (const Platform::PreferenceStoreError& error) {
        ZH_FUZZ_CHECK(error.what()[0] != '\0');
        return 0;
    }
    ReadEverything(*store);

    store->SetString("_secured_", "slot text");
    store->SetInt("_secured__LastSlot", 1);
    store->DeleteKey("_SaveKey_");
    ZH_FUZZ_CHECK(store->GetString("_secured_") == "slot text" && store->GetInt("_secured__LastSlot") == 1);
    ZH_FUZZ_CHECK(!store->HasKey("_SaveKey_"));
    const bool flushed = store->Flush();
    if (!flushed) {
        ZH_FUZZ_CHECK(store->HasPendingChanges() && !store->LastError().empty());
        ZH_FUZZ_CHECK(store->GetString("_secured_") == "slot text");
        ZH_FUZZ_CHECK(!readOnly || store->LastError().find("read-only") != std::string::npos);
        return 0;
    }
    ZH_FUZZ_CHECK(!readOnly && !store->HasPendingChanges());
    store.reset();

    // What a flush wrote is on disk.
    PreferenceStore reopened(file, PreferenceStore::Mode::ReadOnly);
    ZH_FUZZ_CHECK(reopened.GetString("_secured_") == "slot text");
    ZH_FUZZ_CHECK(reopened.GetInt("_secured__LastSlot") == 1);
    ZH_FUZZ_CHECK(!reopened.HasKey("_SaveKey_"));
    ReadEverything(reopened);
    return 0;
}
