// The real game booted on a store whose slot pointer or current slot was damaged, after a real
// save: no crash, no hang, and the newest readable save is what loads and what survives. Also
// the real game with key material that gives no key (the store stays byte for byte as it was)
// and with an earlier framework's save (its consent is kept, so the consent popup stays away).
//
// Two stores are prepared once, by autoplay runs, with the newest save in slot 0 and in slot 1;
// every case boots a copy of one of them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fault_support.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using Faults::ProcessRun;
using Faults::ReadFile;
using Faults::RunGame;
using Platform::PreferenceStore;

constexpr std::string_view POINTER = "_secured__LastSlot";

// What a run wrote, both streams.
std::string Output(const ProcessRun& run) { return run.out + run.err; }

// One SQL statement on a store file, as a damaged or hand-edited file would have it.
void Execute(const fs::path& store, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message;
}

std::string SlotKey(int slot) { return slot == 0 ? "_secured_" : "_secured__" + std::to_string(slot); }

std::string StoredText(const fs::path& data, const std::string& key) {
    return PreferenceStore(data / PreferenceStore::FILE_NAME, PreferenceStore::Mode::ReadOnly).GetString(key);
}

class DamagedSaveBoot : public ::testing::Test {
protected:
    struct Prepared {
        fs::path data;
        int newestSlot = -1;
        std::string newest;  // `save dump`'s entry lines of the newest save
        std::string older;   // and of the save before it
    };

    static void SetUpTestSuite() {
        _dir = new Platform::Testing::TemporaryDirectory("zh-damaged-boot");
        // Three plays: the second leaves its save in one slot and the first's in the other,
        // the third swaps them. Every level start saves too, so the third play ends on the
        // loading screen (2 s), where only quitting saves: one save, one step round the ring.
        const fs::path first = _dir->path() / "first";
        for (const int frames : {4000, 2000}) Play(first, frames);
        const fs::path second = _dir->path() / "second";
        fs::copy(first, second, fs::copy_options::recursive);
        Play(second, 120);
        for (const fs::path& data : {first, second}) _stores.push_back(Describe(data));
    }

    static void TearDownTestSuite() {
        delete _dir;
        _dir = nullptr;
        _stores.clear();
    }

    static void Play(const fs::path& data, int frames) {
        const ProcessRun run = RunGame({"--headless", "--autoplay", "--frames", std::to_string(frames),
                                        "--data-dir", data.string(), "--ntp-server", "127.0.0.1"},
                                       _dir->path());
        ASSERT_EQ(run.exitCode, 0) << Output(run);
    }

    // The entry lines of what `save dump` shows (its first line names the slot, which moves).
    static std::string DumpEntries(const fs::path& data) {
        const ProcessRun run = RunGame({"save", "dump", "--data-dir", data.string()}, _dir->path());
        EXPECT_EQ(run.exitCode, 0) << Output(run);
        EXPECT_EQ(run.out.rfind("Slot ", 0), 0U) << Output(run);
        return run.out.substr(run.out.find('\n') + 1);
    }

    static Prepared Describe(const fs::path& data) {
        Prepared prepared;
        prepared.data = data;
        prepared.newestSlot =
            PreferenceStore(data / PreferenceStore::FILE_NAME, PreferenceStore::Mode::ReadOnly)
                .GetInt(POINTER, -1);
        prepared.newest = DumpEntries(data);
        // The save before: what loads once the newest slot is gone.
        const fs::path withoutNewest = data.string() + "-older";
        fs::copy(data, withoutNewest, fs::copy_options::recursive);
        Execute(withoutNewest / PreferenceStore::FILE_NAME,
                "DELETE FROM preferences WHERE key='" + SlotKey(prepared.newestSlot) + "'");
        prepared.older = DumpEntries(withoutNewest);
        return prepared;
    }

    static inline Platform::Testing::TemporaryDirectory* _dir = nullptr;
    static inline std::vector<Prepared> _stores;
};

TEST_F(DamagedSaveBoot, TheStoresHoldTwoDifferentPlayedSaves) {
    ASSERT_EQ(_stores.size(), 2U);
    EXPECT_NE(_stores[0].newestSlot, _stores[1].newestSlot);
    for (const Prepared& store : _stores) {
        EXPECT_NE(store.newest.find("\"GdprAccepted\\\":1"), std::string::npos) << store.newest;
        EXPECT_NE(store.newest.find("Minutes: version 1"), std::string::npos) << store.newest;
        EXPECT_NE(store.older.find("Minutes: version 1"), std::string::npos) << store.older;
        EXPECT_NE(store.newest, store.older);
    }
}

TEST_F(DamagedSaveBoot, EveryDamagedPointerOrSlotBootsIntoTheNewestReadableSave) {
    ASSERT_EQ(_stores.size(), 2U);
    struct Case {
        const char* name;
        bool pointer;     // the pointer's cell is damaged, else the newest slot's cell
        const char* sql;  // the SET clause, or nullptr to delete the row
    };
    const Case cases[] = {
        {"pointer 5", true, "value=5"},
        {"pointer -1", true, "value=-1"},
        {"pointer 2147483647", true, "value=2147483647"},
        {"pointer text", true, "value='x'"},
        {"pointer NULL", true, "value=NULL"},
        {"pointer empty text", true, "value=''"},
        {"slot NULL", false, "value=NULL"},
        {"slot empty text", false, "value=''"},
        {"slot integer", false, "value=7"},
        {"slot not Base64", false, "value='not a save'"},
        {"slot undecodable", false, "value='R2FyYmFnZQ=='"},
        {"slot missing", false, nullptr},
    };
    int index = 0;
    for (const Prepared& store : _stores) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", newest save in slot " + std::to_string(store.newestSlot));
            const fs::path data = _dir->path() / ("case" + std::to_string(index++));
            fs::copy(store.data, data, fs::copy_options::recursive);
            const std::string key = c.pointer ? std::string(POINTER) : SlotKey(store.newestSlot);
            Execute(data / PreferenceStore::FILE_NAME,
                    c.sql != nullptr
                        ? "UPDATE preferences SET " + std::string(c.sql) + " WHERE key='" + key + "'"
                        : "DELETE FROM preferences WHERE key='" + key + "'");
            const std::string survivorKey = SlotKey(c.pointer ? store.newestSlot : 1 - store.newestSlot);
            const std::string survivor = StoredText(data, survivorKey);

            const ProcessRun boot = RunGame(
                {"--headless", "--frames", "60", "--data-dir", data.string(), "--ntp-server", "127.0.0.1"},
                data);
            EXPECT_FALSE(boot.hung);
            EXPECT_EQ(boot.exitCode, 0) << Output(boot);
            EXPECT_NE(Output(boot).find("the newest readable save"), std::string::npos) << Output(boot);
            EXPECT_EQ(DumpEntries(data), c.pointer ? store.newest : store.older);
            EXPECT_EQ(StoredText(data, survivorKey), survivor) << "the save that loaded was overwritten";
        }
    }
}

// A copy of the assets whose Core asset holds other key material.
fs::path AssetsWithKey(const fs::path& dir, const std::string& field, const std::string& value) {
    const fs::path assets = dir / ("assets-" + field + "-" + value);
    fs::copy(fs::path(ZH_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    const fs::path core = assets / "settings" / "Core.json";
    std::string text = ReadFile(core);
    const std::string name = "\"" + field + "\": \"";
    const std::size_t start = text.find(name);
    EXPECT_NE(start, std::string::npos) << "no " << field << " in " << core;
    const std::size_t from = start + name.size();
    text.replace(from, text.find('"', from) - from, value);
    std::ofstream(core, std::ios::binary | std::ios::trunc) << text;
    return assets;
}

TEST_F(DamagedSaveBoot, KeyMaterialWithoutAKeyPlaysWithSavingOffAndLeavesTheStoreAsItWas) {
    ASSERT_FALSE(_stores.empty());
    int index = 0;
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"key1", "AAAA"},
                                       std::pair<std::string, std::string>{"key2", "WrongMixer"}}) {
        SCOPED_TRACE(field + " " + value);
        const fs::path data = _dir->path() / ("keys" + std::to_string(index++));
        fs::copy(_stores[0].data, data, fs::copy_options::recursive);
        const std::string before = ReadFile(data / PreferenceStore::FILE_NAME);
        const ProcessRun run = RunGame(
            {"--headless", "--verbose", "--autoplay", "--frames", "1500", "--data-dir", data.string(),
             "--assets-dir", AssetsWithKey(_dir->path(), field, value).string(), "--ntp-server", "127.0.0.1"},
            data);
        const std::string output = Output(run);
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_NE(output.find("does not unmix with key2"), std::string::npos) << output;
        EXPECT_NE(output.find("saving is disabled"), std::string::npos) << output;
        EXPECT_NE(output.find("Loading 100%"), std::string::npos) << "the game must still be playable";
        EXPECT_EQ(ReadFile(data / PreferenceStore::FILE_NAME), before);
        EXPECT_EQ(DumpEntries(data), _stores[0].newest);
    }
}

TEST_F(DamagedSaveBoot, ALegacySaveWithConsentBootsWithoutTheConsentPopup) {
    const fs::path data = _dir->path() / "legacy";
    fs::create_directories(data);
    {
        PreferenceStore store(data / PreferenceStore::FILE_NAME);
        store.SetString(
            "_SaveKey_",
            R"({"UserConsent":"{\"data\":\"{\\\"GdprAccepted\\\":1,\\\"AgeRestrictedAccepted\\\":1}\",)"
            R"(\"version\":1}"})");
        ASSERT_TRUE(store.Flush());
    }
    const ProcessRun run = RunGame({"--headless", "--verbose", "--frames", "300", "--data-dir", data.string(),
                                    "--ntp-server", "127.0.0.1"},
                                   data);
    const std::string output = Output(run);
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_EQ(output.find("Waiting for consent"), std::string::npos) << output;
    EXPECT_NE(output.find("Loading 100%"), std::string::npos) << output;
    EXPECT_NE(DumpEntries(data).find(R"(UserConsent: version 1, data "{\"GdprAccepted\":1,)"),
              std::string::npos);
}

}  // namespace
