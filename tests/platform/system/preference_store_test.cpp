#include "platform/system/preference_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/app_paths.hpp"
#include "platform/system/log.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;
using Platform::PreferenceStoreError;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _file = _dir / "preferences.sqlite";
    }
    void TearDown() override {
        PreferenceStore::CloseDefault();
        fs::remove_all(_dir);
    }

    fs::path _dir;
    fs::path _file;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The platform log lines of the store in `text`.
int StoreLines(const std::string& text, std::string_view fragment = {}) {
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("PreferenceStore: ") && line.find(fragment) != std::string::npos) ++lines;
    }
    return lines;
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningOnlyAfterAFlush) {
    {
        PreferenceStore store(_file);
        store.SetString("name", "O'Brien\"; DROP TABLE preferences; --");
        store.SetInt("count", -42);
        store.SetString("empty", "");
        store.SetString("gone", "x");
        EXPECT_TRUE(store.Flush());
        store.DeleteKey("gone");
        store.SetString("unflushed", "lost on purpose");
    }
    PreferenceStore store(_file);
    EXPECT_EQ(store.GetString("name"), "O'Brien\"; DROP TABLE preferences; --");
    EXPECT_EQ(store.GetInt("count"), -42);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_TRUE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("unflushed"));
}

TEST_F(PreferenceStoreTest, AKeyReadAsTheOtherKindGivesTheDefault) {
    PreferenceStore store(_file);
    store.SetString("text", "12");
    store.SetInt("number", 12);
    EXPECT_EQ(store.GetInt("text", 7), 7);
    EXPECT_EQ(store.GetString("number", "d"), "d");
    EXPECT_FALSE(store.FindString("number").has_value());
    EXPECT_EQ(store.GetString("missing", "d"), "d");
    store.SetInt("text", 3);  // a key changes kind when set as the other kind
    EXPECT_EQ(store.GetInt("text"), 3);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("number"));
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(PreferenceStore(_file).HasKey("text"));
}

TEST_F(PreferenceStoreTest, AFailedFlushReportsFailureKeepsTheFileAndRetriesLater) {
    PreferenceStore store(_file);
    store.SetString("kept", "old");
    ASSERT_TRUE(store.Flush());

    // Another connection holds the write lock: the flush must fail, not pretend.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(_file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetString("kept", "new");
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetString("kept"), "new");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(PreferenceStore(_file, PreferenceStore::Mode::ReadOnly).GetString("kept"), "old");

    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(PreferenceStore(_file, PreferenceStore::Mode::ReadOnly).GetString("kept"), "new");
}

TEST_F(PreferenceStoreTest, AFullDiskFailsTheFlushAndLosesNothingStored) {
    {
        PreferenceStore store(_file);
        store.SetString("kept", "old");
        ASSERT_TRUE(store.Flush());
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit makes every write past the current size fail like a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        PreferenceStore store(_file);
        const auto size = static_cast<rlim_t>(fs::file_size(_file) + 4096);
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        store.SetString("kept", std::string(1 << 20, 'n'));
        const bool flushed = store.Flush();
        _exit(flushed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the flush reported success on a full disk";
    EXPECT_EQ(PreferenceStore(_file).GetString("kept"), "old");
}

TEST_F(PreferenceStoreTest, ReadOnlyStoresReadButNeverWrite) {
    EXPECT_THROW(PreferenceStore(_dir / "absent.sqlite", PreferenceStore::Mode::ReadOnly),
                 PreferenceStoreError);
    EXPECT_FALSE(fs::exists(_dir / "absent.sqlite"));
    {
        PreferenceStore store(_file);
        store.SetInt("n", 1);
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reader(_file, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetInt("n"), 1);
    reader.SetInt("n", 2);
    EXPECT_FALSE(reader.Flush());
    EXPECT_EQ(PreferenceStore(_file).GetInt("n"), 1);
}

TEST_F(PreferenceStoreTest, AFileThatIsNotAStoreIsAnErrorAndStaysUntouched) {
    const std::string junk = "this is not a database, and it must survive being opened\n";
    std::ofstream(_file, std::ios::binary) << junk << std::string(4096, 'z');
    EXPECT_THROW(PreferenceStore{_file}, PreferenceStoreError);
    std::ifstream in(_file, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first + "\n", junk);
    EXPECT_THROW(PreferenceStore(_dir / "no" / "such" / "dir.sqlite"), PreferenceStoreError);
}

TEST_F(PreferenceStoreTest, TheDefaultStoreFollowsTheDataDirectory) {
    Platform::AppPaths::SetDataDirectory(_dir / "a");
    PreferenceStore::Default().SetInt("where", 1);
    Platform::AppPaths::SetDataDirectory(_dir / "b");  // switching flushes the old store
    EXPECT_FALSE(PreferenceStore::Default().HasKey("where"));
    EXPECT_EQ(PreferenceStore::Default().File(), _dir / "b" / PreferenceStore::FILE_NAME);
    EXPECT_EQ(PreferenceStore(_dir / "a" / PreferenceStore::FILE_NAME).GetInt("where"), 1);
}

// The app's store over a file the database calls damaged: the app starts without its values
// instead of failing, the file is not touched until the first flush, which keeps its bytes under a
// backup name and writes a new store; a second damaged file gets the next free name.
TEST_F(PreferenceStoreTest, TheAppStoreKeepsADamagedFileAsABackupAndGoesOnInMemory) {
    const auto truncateTo = [](std::size_t size) {
        return [size](const fs::path& file) { fs::resize_file(file, size); };
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } damages[] = {
        {"not a database",
         [](const fs::path& file) { std::ofstream(file, std::ios::binary) << std::string(5000, 'z'); }},
        {"second page zeroed",
         [](const fs::path& file) {
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(4096);
             out << std::string(4096, '\0');
         }},
        {"truncated to one page", truncateTo(4096)},
        {"truncated to half", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    };
    Platform::AppPaths::SetDataDirectory(_dir);
    int backups = 0;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        PreferenceStore::CloseDefault();
        {
            PreferenceStore store(_file);
            for (int i = 0; i < 8; ++i)
                store.SetString("slot " + std::to_string(i), std::string(3000, static_cast<char>('a' + i)));
            ASSERT_TRUE(store.Flush());
        }
        damage.damage(_file);
        const std::string damaged = ReadBytes(_file);

        Platform::ScopedLogCapture log;
        PreferenceStore& store = PreferenceStore::Default();
        EXPECT_TRUE(store.InMemoryOnly());
        EXPECT_FALSE(store.LastError().empty());
        EXPECT_FALSE(store.HasKey("slot 0"));
        EXPECT_EQ(ReadBytes(_file), damaged) << "opening changed the damaged file";

        store.SetString("slot 0", "after the damage");
        ASSERT_TRUE(store.Flush()) << store.LastError();
        EXPECT_FALSE(store.InMemoryOnly());
        ++backups;
        const fs::path backup =
            _file.string() + ".damaged" + (backups > 1 ? "-" + std::to_string(backups) : std::string());
        EXPECT_EQ(ReadBytes(backup), damaged) << backup;
        EXPECT_EQ(PreferenceStore(_file).GetString("slot 0"), "after the damage");
        EXPECT_EQ(StoreLines(log.Text(), "cannot read the preference store"), 1) << log.Text();
        EXPECT_EQ(StoreLines(log.Text(), "was kept as " + backup.string()), 1) << log.Text();
    }
}

// Damage that reads without complaint: a scan still gives every row, but a lookup misses keys that
// are out of order, so writes into such a file bring deleted keys back and leave old values. The
// strict store refuses the file and leaves it as it is; the app's store goes on with every value it
// read and moves the file aside at its first flush, so the new file is sound and holds the changes.
TEST_F(PreferenceStoreTest, AFileThatReadsButFailsTheStructureCheckIsDamaged) {
    // Changes 4 bytes at `offset` into page `page` (page 1 starts with the file header).
    const auto atPage = [](std::size_t page, std::size_t offset, std::function<void(std::string&)> change) {
        return [page, offset, change](const fs::path& file) {
            std::string bytes = ReadBytes(file);
            const std::size_t pageSize =
                static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
            const std::size_t at = (page - 1) * pageSize + offset;
            std::string part = bytes.substr(at, 4);
            change(part);
            bytes.replace(at, 4, part);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
        bool valuesRead;  // a scan still gives every row
    } damages[] = {
        // The first two entries of the table page's cell index: its first two keys swap places.
        {"two keys out of order",
         atPage(2, 8,
                [](std::string& cells) {
                    std::swap_ranges(cells.begin(), cells.begin() + 2, cells.begin() + 2);
                }),
         true},
        {"free space miscounted", atPage(2, 4, [](std::string& header) { header[3] = 9; }), true},
        // The table list counts no table: the file looks like an empty database, its table page
        // still there.
        {"table list emptied", atPage(1, 103, [](std::string& header) { header[0] = header[1] = 0; }), false},
        // A key stored as bytes: a scan reads it as "b", a lookup of "b" misses it, so a write
        // would add a second "b" and the old one would win the next read.
        {"a key stored as bytes",
         [](const fs::path& file) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode=DELETE; UPDATE preferences SET key = CAST(key AS "
                                    "BLOB) WHERE key = 'b'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         true},
    };
    Platform::AppPaths::SetDataDirectory(_dir);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        PreferenceStore::CloseDefault();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        {
            PreferenceStore store(_file);
            for (char key = 'a'; key <= 'f'; ++key)
                store.SetString(std::string(1, key), std::string(40, key));
            ASSERT_TRUE(store.Flush());
        }
        damage.damage(_file);
        const std::string damaged = ReadBytes(_file);

        for (const PreferenceStore::Mode mode :
             {PreferenceStore::Mode::ReadWrite, PreferenceStore::Mode::ReadOnly}) {
            try {
                PreferenceStore store(_file, mode);
                ADD_FAILURE() << "a damaged file opened";
            } catch (const PreferenceStoreError& error) {
                EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
            }
            EXPECT_TRUE(ReadBytes(_file) == damaged) << "opening changed the damaged file";
        }

        Platform::ScopedLogCapture log;
        PreferenceStore& store = PreferenceStore::Default();
        EXPECT_TRUE(store.InMemoryOnly());
        for (char key = 'a'; key <= 'f' && damage.valuesRead; ++key)
            EXPECT_EQ(store.GetString(std::string(1, key)), std::string(40, key));
        EXPECT_TRUE(ReadBytes(_file) == damaged) << "opening changed the damaged file";
        store.DeleteKey("a");
        store.SetString("b", "changed");
        ASSERT_TRUE(store.Flush()) << store.LastError();
        EXPECT_TRUE(ReadBytes(_file.string() + ".damaged") == damaged) << "the damaged file was not kept";
        EXPECT_EQ(StoreLines(log.Text(), "damaged"), 2) << log.Text();  // found, then moved aside
        PreferenceStore::CloseDefault();

        PreferenceStore reader(_file, PreferenceStore::Mode::ReadOnly);
        EXPECT_FALSE(reader.HasKey("a"));
        EXPECT_EQ(reader.GetString("b"), "changed");
        EXPECT_EQ(reader.GetString("f", "gone"), damage.valuesRead ? std::string(40, 'f') : "gone");
    }
}

// A damaged file whose write-ahead log survived a crash: the log is kept with it, not replayed
// into the new store.
TEST_F(PreferenceStoreTest, TheAppStoreKeepsTheLogOfADamagedFileWithIt) {
    {
        PreferenceStore store(_file);
        // Many small values: several table pages, of which a change rewrites only one.
        for (int i = 0; i < 200; ++i) store.SetString("key " + std::to_string(i), std::string(100, 's'));
        ASSERT_TRUE(store.Flush());
    }
    const fs::path crashed = _dir / "crashed";
    fs::create_directories(crashed);
    {
        PreferenceStore running(_file);
        running.SetString("key 199", "in the log only");
        ASSERT_TRUE(running.Flush());
        // The files as a crash at this instant leaves them: the last commit is still in the log.
        fs::copy_file(_file, crashed / PreferenceStore::FILE_NAME);
        fs::copy_file(_file.string() + "-wal", crashed / "preferences.sqlite-wal");
    }
    const fs::path file = crashed / PreferenceStore::FILE_NAME;
    const std::string wal = ReadBytes(file.string() + "-wal");
    // Damage a page the log holds no copy of (each log frame starts with its page number), so
    // that replaying the log cannot repair it.
    const auto bigEndian = [&wal](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(wal[at + i]);
        return value;
    };
    ASSERT_GT(wal.size(), 32U);
    const std::uint32_t pageSize = bigEndian(8);
    std::set<std::uint32_t> logged;
    for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize)
        logged.insert(bigEndian(at));
    std::uint32_t page = 2;
    while (logged.contains(page)) ++page;
    ASSERT_LT(std::uintmax_t{page} * pageSize, fs::file_size(file) + 1);
    {
        std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
        io << std::string(pageSize, '\xff');  // no page type: the table cannot be read
    }

    const std::string damaged = ReadBytes(file);

    Platform::AppPaths::SetDataDirectory(crashed);
    const Platform::ScopedLogCapture log;
    PreferenceStore& store = PreferenceStore::Default();
    ASSERT_TRUE(store.InMemoryOnly()) << "the damage was not seen";
    store.SetString("new", "after the crash");
    ASSERT_TRUE(store.Flush()) << store.LastError();
    PreferenceStore::CloseDefault();
    EXPECT_EQ(ReadBytes(file.string() + ".damaged"), damaged) << "the log was written into the damaged file";
    EXPECT_EQ(ReadBytes(file.string() + ".damaged-wal"), wal);
    PreferenceStore reader(file, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetString("new"), "after the crash");
    EXPECT_FALSE(reader.HasKey("key 199")) << "the damaged file's log was replayed into the new store";
}

// A store that cannot be written (here: its folder cannot be made) keeps every change, says so
// once however often it is flushed, and writes everything once the folder can be made.
TEST_F(PreferenceStoreTest, TheAppStoreRetriesAtEveryFlushAndReportsTheOutageOnce) {
    const fs::path blocker = _dir / "blocked";
    std::ofstream(blocker) << "a file where the data folder should be";
    Platform::AppPaths::SetDataDirectory(blocker / "data");
    Platform::ScopedLogCapture log;
    PreferenceStore& store = PreferenceStore::Default();
    EXPECT_TRUE(store.InMemoryOnly());
    for (int save = 1; save <= 3; ++save) {
        store.SetInt("saves", save);
        EXPECT_FALSE(store.Flush()) << "a flush that reached no disk reported success";
        EXPECT_EQ(store.GetInt("saves"), save);
    }
    store.SetString("kept", "since the first flush");
    EXPECT_EQ(StoreLines(log.Text()), 1) << log.Text();

    fs::remove(blocker);
    EXPECT_TRUE(store.Flush()) << store.LastError();
    EXPECT_FALSE(store.InMemoryOnly());
    PreferenceStore reader(blocker / "data" / PreferenceStore::FILE_NAME, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetInt("saves"), 3);
    EXPECT_EQ(reader.GetString("kept"), "since the first flush");
    EXPECT_EQ(StoreLines(log.Text(), "written again"), 1) << log.Text();
}

// After a failed flush the app's store opens its file afresh: what another writer stored
// meanwhile is kept, under this store's own changes.
TEST_F(PreferenceStoreTest, TheAppStoreTakesTheFilesValuesUnderItsOwnChangesWhenItGetsBack) {
    Platform::AppPaths::SetDataDirectory(_dir);
    PreferenceStore& store = PreferenceStore::Default();
    store.SetString("ours", "old");
    store.SetString("theirs", "old");
    ASSERT_TRUE(store.Flush());

    Platform::ScopedLogCapture log;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(_file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetString("ours", "new");
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(sqlite3_exec(other, "UPDATE preferences SET value = 'theirs' WHERE key = 'theirs'; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(store.Flush()) << store.LastError();
    EXPECT_EQ(store.GetString("theirs"), "theirs");
    EXPECT_EQ(store.GetString("ours"), "new");
    PreferenceStore reader(_file, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetString("ours"), "new");
    EXPECT_EQ(reader.GetString("theirs"), "theirs");
    EXPECT_EQ(StoreLines(log.Text(), "cannot"), 1) << log.Text();
}

}  // namespace
