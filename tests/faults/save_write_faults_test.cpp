// The save system on a preference store that cannot write: a full disk, a database another
// process holds locked, a store file opened read-only. The save reports failure, the game keeps
// its state and goes on, the previous save on disk stays whole, and once the fault clears the
// next save writes everything.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/preference_store.hpp"
#include "tests/faults/fault_support.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

using Platform::PreferenceStore;

// While alive, no write may extend any file of the process past `bytes`, as on a full disk.
// Only the soft limit moves, so the old limit can always be restored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        getrlimit(RLIMIT_FSIZE, &_previous);
        const rlimit limit{bytes, _previous.rlim_max};
        _active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return _active; }

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = SIG_DFL;
    bool _active = false;
};

// Another connection holding the database's write lock, as a second process of the game would.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &_db) == SQLITE_OK) {
            _locked = sqlite3_exec(_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~WriteLock() {
        if (_locked) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool locked() const { return _locked; }

private:
    sqlite3* _db = nullptr;
    bool _locked = false;
};

// A store file holding a save of "level 3, 120 coins".
std::filesystem::path WithOldSave(const Platform::Testing::TemporaryDirectory& dir) {
    const std::filesystem::path file = dir.path() / "preferences.sqlite";
    PreferenceStore store(file);
    Faults::SavedGame game(store);
    game.progress.Progress("level 3, 120 coins");
    EXPECT_TRUE(game.manager.SaveGame());
    return file;
}

TEST(SaveWriteFaults, ASaveThatCannotBeWrittenFailsKeepsTheOldSaveAndSucceedsOnceTheFaultClears) {
    const struct {
        const char* name;
        // Runs the save with the fault in place; returns false when the fault could not be made.
        std::function<bool(const std::filesystem::path& file, const std::function<void()>& save)> withFault;
    } faults[] = {
        {"full disk",
         [](const std::filesystem::path&, const std::function<void()>& save) {
             FileSizeLimit full(0);
             if (!full.active()) return false;
             save();
             return true;
         }},
        {"database locked by another process",
         [](const std::filesystem::path& file, const std::function<void()>& save) {
             WriteLock lock(file);
             if (!lock.locked()) return false;
             save();
             return true;
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        const Platform::Testing::TemporaryDirectory dir("zh-faults");
        const std::filesystem::path file = WithOldSave(dir);
        PreferenceStore store(file);
        Faults::SavedGame game(store);
        ASSERT_EQ(game.progress.record, "level 3, 120 coins");
        game.progress.Progress("level 4, 180 coins");

        Faults::SevereLog log;
        bool saved = true;
        ASSERT_TRUE(fault.withFault(file, [&] { saved = game.manager.SaveGame(); }))
            << "the fault could not be set up";
        EXPECT_FALSE(saved) << "a save that reached no disk reported success";
        EXPECT_TRUE(log.Contains("could not be written")) << "the failure was not logged";

        // The game goes on with its state, and the disk still holds the whole previous save.
        EXPECT_EQ(game.progress.record, "level 4, 180 coins");
        EXPECT_TRUE(game.manager.secure.HasChanged());
        EXPECT_EQ(Faults::StoredProgress(file), "level 3, 120 coins");

        // The next save, with the fault gone, writes what the failed one could not.
        EXPECT_TRUE(game.manager.SaveGame());
        EXPECT_EQ(Faults::StoredProgress(file), "level 4, 180 coins");
    }
}

TEST(SaveWriteFaults, AStoreFileThatIsReadOnlyLoadsTheGameAndRefusesEverySave) {
    const Platform::Testing::TemporaryDirectory dir("zh-faults");
    const std::filesystem::path file = WithOldSave(dir);
    PreferenceStore store(file, PreferenceStore::Mode::ReadOnly);
    Faults::SavedGame game(store);
    EXPECT_EQ(game.progress.record, "level 3, 120 coins");

    Faults::SevereLog log;
    for (const char* progress : {"level 4", "level 5"}) {
        game.progress.Progress(progress);
        EXPECT_FALSE(game.manager.SaveGame()) << progress;
        EXPECT_EQ(game.progress.record, progress);
    }
    EXPECT_TRUE(log.Contains("could not be written"));
    EXPECT_EQ(Faults::StoredProgress(file), "level 3, 120 coins");
}

}  // namespace
