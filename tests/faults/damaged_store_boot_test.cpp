// The real game booting over a preference store it cannot use: database pages zeroed or cut off,
// a data folder it may not write. Every boot must end (no crash, no hang), get past the loading
// scene, report the store once, keep the damaged file's bytes, and load the last save wherever
// that save can still be read at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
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
using Faults::RunProcess;

constexpr const char* NOBODY = "65534";

std::vector<std::string> Boot(const fs::path& data, int frames, bool autoplay) {
    std::vector<std::string> arguments{"--headless"};
    if (autoplay) arguments.emplace_back("--autoplay");
    arguments.insert(arguments.end(), {"--frames", std::to_string(frames), "--data-dir", data.string(),
                                       "--ntp-server", "127.0.0.1"});
    return arguments;
}

void ZeroSecondPage(const fs::path& file) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(4096);
    io << std::string(4096, '\0');
}

int CountLines(const std::string& text, const std::string& fragment) {
    int count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

// The command prefix that runs the game as an unprivileged user, or none when this process
// cannot start one (then the read-only case cannot be made: root writes anywhere).
std::optional<std::vector<std::string>> UnprivilegedPrefix(const fs::path& scratch) {
    if (geteuid() != 0) return std::vector<std::string>();
    const std::vector<std::string> prefix{"setpriv", std::string("--reuid=") + NOBODY,
                                          std::string("--regid=") + NOBODY, "--clear-groups"};
    std::vector<std::string> probe = prefix;
    probe.insert(probe.end(), {"test", "!", "-w", scratch.string()});
    if (RunProcess(probe, scratch).exitCode != 0) return std::nullopt;
    return prefix;
}

class DamagedStoreBoot : public ::testing::Test {
protected:
    // One real save made by the bot (consent given, a minute of play), shared by every case.
    static void SetUpTestSuite() {
        _prepared = new Platform::Testing::TemporaryDirectory("zh-damaged-store");
        const fs::path data = Prepared();
        const ProcessRun run = RunGame(Boot(data, 4000, true), _prepared->path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        _savedDump = new std::string(Dump(data));
    }
    static void TearDownTestSuite() {
        delete _savedDump;
        _savedDump = nullptr;
        delete _prepared;
        _prepared = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(_savedDump, nullptr);
        ASSERT_NE(_savedDump->find("\\\"GdprAccepted\\\":1"), std::string::npos) << *_savedDump;
    }

    static fs::path Prepared() { return _prepared->path() / "prepared"; }

    // A copy of the prepared data folder at `data`; returns the copy's store file.
    static fs::path CopyPrepared(const fs::path& data) {
        fs::create_directories(data);
        fs::copy(Prepared(), data, fs::copy_options::recursive);
        return data / Platform::PreferenceStore::FILE_NAME;
    }

    static std::string Dump(const fs::path& data) {
        const ProcessRun run = RunGame({"save", "dump", "--data-dir", data.string()}, data.parent_path());
        return run.out + run.err;
    }

    // The boot ended by itself and the bot got from the loading scene into the levels.
    static void ExpectPlayedOn(const ProcessRun& run) {
        EXPECT_EQ(run.exitCode, 0) << (run.hung ? "the run hung" : "the run failed") << "\n" << run.err;
        EXPECT_NE(run.out.find("headless run: 3000 frames"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("ended in \"Loading\""), std::string::npos) << "stuck in the loading scene\n"
                                                                           << run.out;
        EXPECT_EQ(run.err.find("timed sequence failed"), std::string::npos) << run.err;
    }

    inline static Platform::Testing::TemporaryDirectory* _prepared = nullptr;
    inline static std::string* _savedDump = nullptr;
};

TEST_F(DamagedStoreBoot, DamagedPagesAreKeptAsideAndTheGameStartsAfreshAndSaves) {
    const std::uintmax_t size = fs::file_size(Prepared() / Platform::PreferenceStore::FILE_NAME);
    ASSERT_GT(size, 4096U) << "the prepared store has a single page: nothing to zero";

    struct Damage {
        std::string name;
        std::function<void(const fs::path&)> apply;
    };
    std::vector<Damage> damages{{"second page zeroed", ZeroSecondPage}};
    for (const std::uintmax_t cut : std::set<std::uintmax_t>{0, 4096, size / 2}) {
        damages.push_back({"truncated to " + std::to_string(cut) + " bytes",
                           [cut](const fs::path& file) { fs::resize_file(file, cut); }});
    }

    const Platform::Testing::TemporaryDirectory scratch("zh-damaged-store");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path data = scratch.path() / ("case " + std::to_string(&damage - damages.data()));
        const fs::path file = CopyPrepared(data);
        damage.apply(file);
        const std::string damaged = ReadFile(file);

        const ProcessRun run = RunGame(Boot(data, 3000, true), scratch.path());
        ExpectPlayedOn(run);
        if (damaged.empty()) {
            // An empty file is an empty store: nothing was there to keep.
            EXPECT_FALSE(fs::exists(data / "preferences.sqlite.damaged"));
        } else {
            EXPECT_EQ(ReadFile(data / "preferences.sqlite.damaged"), damaged)
                << "the damaged bytes were lost";
            EXPECT_EQ(CountLines(run.err, "PreferenceStore: cannot"), 1) << run.err;
        }
        // The old save could not be read at all; the player's new consent and play were saved.
        const std::string dump = Dump(data);
        EXPECT_NE(dump.find("\\\"GdprAccepted\\\":1"), std::string::npos) << dump;
        EXPECT_NE(run.out.find("consent pressed"), std::string::npos) << run.out;
    }
}

// A folder the game may not write: a readable save loads; a damaged one cannot even be moved
// aside. Either way the game plays on in memory and the file stays exactly as it was.
TEST_F(DamagedStoreBoot, AReadOnlyDataFolderLoadsWhatItCanAndLeavesTheFileUntouched) {
    const Platform::Testing::TemporaryDirectory scratch("zh-damaged-store");
    const std::optional<std::vector<std::string>> asNobody = UnprivilegedPrefix(scratch.path());
    if (!asNobody) GTEST_SKIP() << "cannot run the game as an unprivileged user here (setpriv)";
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);

    for (const bool damage : {false, true}) {
        SCOPED_TRACE(damage ? "second page zeroed" : "the last save");
        const fs::path data = scratch.path() / (damage ? "damaged" : "saved");
        const fs::path file = CopyPrepared(data);
        if (damage) ZeroSecondPage(file);
        const std::string before = ReadFile(file);
        const auto files = [&data] {
            return std::distance(fs::directory_iterator(data), fs::directory_iterator());
        };
        const auto filesBefore = files();
        // Readable by everyone, writable by no one but root.
        for (const auto& entry : fs::directory_iterator(data)) {
            fs::permissions(entry.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        struct Writable {
            fs::path data;
            ~Writable() { fs::permissions(data, fs::perms::owner_all, fs::perm_options::add); }
        } restore{data};

        const ProcessRun run = RunGame(Boot(data, 3000, true), scratch.path(), *asNobody);
        ExpectPlayedOn(run);
        EXPECT_EQ(CountLines(run.err, "PreferenceStore: cannot"), 1) << run.err;
        EXPECT_EQ(CountLines(run.err, "could not be written"), 0) << "reported once per save\n" << run.err;
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(files(), filesBefore) << "files were added";
        if (damage) {
            EXPECT_NE(run.out.find("consent pressed"), std::string::npos) << run.out;
        } else {
            EXPECT_NE(run.out.find("consent not asked"), std::string::npos) << "the save was not loaded\n"
                                                                            << run.out;
            EXPECT_EQ(Dump(data), *_savedDump);
        }
    }
}

// Many short boots over the same damage, each ending while the clock's first network query may
// still be under way: none may crash on the way out.
TEST_F(DamagedStoreBoot, RepeatedBootsOverADamagedStoreNeverCrash) {
    const Platform::Testing::TemporaryDirectory scratch("zh-damaged-store");
    const fs::path data = scratch.path() / "data";
    const fs::path file = CopyPrepared(data);
    ZeroSecondPage(file);
    const std::string damaged = ReadFile(file);
    for (int boot = 1; boot <= 50; ++boot) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        const ProcessRun run = RunGame(Boot(data, 60, false), scratch.path());
        ASSERT_EQ(run.exitCode, 0) << "boot " << boot << "\n" << run.err;
    }
}

}  // namespace
