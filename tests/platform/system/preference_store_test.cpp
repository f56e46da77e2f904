#include "platform/system/preference_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/app_paths.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;
using Platform::PreferenceStoreError;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "preferences.sqlite";
    }
    void TearDown() override {
        PreferenceStore::CloseDefault();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningOnlyAfterAFlush) {
    {
        PreferenceStore store(file_);
        store.SetString("name", "O'Brien\"; DROP TABLE preferences; --");
        store.SetInt("count", -42);
        store.SetString("empty", "");
        store.SetString("gone", "x");
        EXPECT_TRUE(store.Flush());
        store.DeleteKey("gone");
        store.SetString("unflushed", "lost on purpose");
    }
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetString("name"), "O'Brien\"; DROP TABLE preferences; --");
    EXPECT_EQ(store.GetInt("count"), -42);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_TRUE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("unflushed"));
}

TEST_F(PreferenceStoreTest, AKeyReadAsTheOtherKindGivesTheDefault) {
    PreferenceStore store(file_);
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
    EXPECT_FALSE(PreferenceStore(file_).HasKey("text"));
}

TEST_F(PreferenceStoreTest, AFailedFlushReportsFailureKeepsTheFileAndRetriesLater) {
    PreferenceStore store(file_);
    store.SetString("kept", "old");
    ASSERT_TRUE(store.Flush());

    // Another connection holds the write lock: the flush must fail, not pretend.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetString("kept", "new");
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetString("kept"), "new");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(PreferenceStore(file_, PreferenceStore::Mode::ReadOnly).GetString("kept"), "old");

    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(PreferenceStore(file_, PreferenceStore::Mode::ReadOnly).GetString("kept"), "new");
}

TEST_F(PreferenceStoreTest, AFullDiskFailsTheFlushAndLosesNothingStored) {
    {
        PreferenceStore store(file_);
        store.SetString("kept", "old");
        ASSERT_TRUE(store.Flush());
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit makes every write past the current size fail like a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        PreferenceStore store(file_);
        const auto size = static_cast<rlim_t>(fs::file_size(file_) + 4096);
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
    EXPECT_EQ(PreferenceStore(file_).GetString("kept"), "old");
}

TEST_F(PreferenceStoreTest, ReadOnlyStoresReadButNeverWrite) {
    EXPECT_THROW(PreferenceStore(dir_ / "absent.sqlite", PreferenceStore::Mode::ReadOnly),
                 PreferenceStoreError);
    EXPECT_FALSE(fs::exists(dir_ / "absent.sqlite"));
    {
        PreferenceStore store(file_);
        store.SetInt("n", 1);
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reader(file_, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetInt("n"), 1);
    reader.SetInt("n", 2);
    EXPECT_FALSE(reader.Flush());
    EXPECT_EQ(PreferenceStore(file_).GetInt("n"), 1);
}

TEST_F(PreferenceStoreTest, AFileThatIsNotAStoreIsAnErrorAndStaysUntouched) {
    const std::string junk = "this is not a database, and it must survive being opened\n";
    std::ofstream(file_, std::ios::binary) << junk << std::string(4096, 'z');
    EXPECT_THROW(PreferenceStore{file_}, PreferenceStoreError);
    std::ifstream in(file_, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first + "\n", junk);
    EXPECT_THROW(PreferenceStore(dir_ / "no" / "such" / "dir.sqlite"), PreferenceStoreError);
}

TEST_F(PreferenceStoreTest, TheDefaultStoreFollowsTheDataDirectory) {
    Platform::AppPaths::SetDataDirectory(dir_ / "a");
    PreferenceStore::Default().SetInt("where", 1);
    Platform::AppPaths::SetDataDirectory(dir_ / "b");  // switching flushes the old store
    EXPECT_FALSE(PreferenceStore::Default().HasKey("where"));
    EXPECT_EQ(PreferenceStore::Default().File(), dir_ / "b" / PreferenceStore::FileName);
    EXPECT_EQ(PreferenceStore(dir_ / "a" / PreferenceStore::FileName).GetInt("where"), 1);
}

}  // namespace
