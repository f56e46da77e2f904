// A process that saves in a loop is killed at random moments; every restart must load a
// complete save: the last one it finished, or the one it was finishing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "framework/serialization/save_game_manager.hpp"
#include "platform/core/random.hpp"
#include "platform/system/preference_store.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::SaveGameManager;
using Platform::PreferenceStore;
using SaveTest::FakeHandler;

// A record whose every byte depends on the counter, so a torn or mixed save cannot pass.
std::string RecordFor(std::int64_t counter) {
    // The seed comes from the counter alone, so the checking process can rebuild the exact record
    // from the number it finds in front of the colon.
    Platform::RandomGenerator random(static_cast<std::uint64_t>(counter) * 7919U + 1U);
    std::string record = std::to_string(counter) + ":";
    for (int i = 0; i < 4096; ++i) {
        record += static_cast<char>('a' + random.Range(0, 26));
    }
    return record;
}

std::int64_t CounterOf(const std::string& record) { return std::stoll(record.substr(0, record.find(':'))); }

// The saver and the check after each kill share this setup; with different keys the second could
// not read what the first wrote.
void Configure(SaveGameManager& manager, PreferenceStore& store) {
    SaveTest::UseTestKeys(manager.secure);
    manager.secure.SetPreferenceStore(&store);
    manager.secure.saveOnQuit = false;
}

[[noreturn]] void RunSaver(const std::filesystem::path& file, int reportFd) {
    PreferenceStore store(file);
    SaveGameManager manager;
    Configure(manager, store);
    FakeHandler handler("Counter", std::nullopt);
    manager.RegisterSaveGameHandler(handler);
    // The handler is registered before the load so that it can receive the stored record. Counting
    // then goes on from that record, or from 0 on the first start.
    manager.CreateOrLoadSaveData(false);
    std::int64_t counter = handler.record ? CounterOf(*handler.record) : 0;
    while (true) {
        ++counter;
        handler.record = RecordFor(counter);
        handler.dirty = true;
        if (!manager.SaveGame()) {
            // _exit ends the forked copy without running the test program's exit handlers; the
            // code shows up in the parent's failure message.
            _exit(3);
        }
        // The report follows the finished save, so a reported counter is known to be stored. A
        // write this small to a pipe is atomic, so the reader gets whole counters.
        if (write(reportFd, &counter, sizeof(counter)) != static_cast<ssize_t>(sizeof(counter))) {
            _exit(4);
        }
    }
}

TEST(CrashDuringSave, EveryRestartLoadsACompleteSave) {
    SaveTest::TempDir dir;
    const auto file = dir.path() / "preferences.sqlite";
    Platform::RandomGenerator random(20240611U);
    std::int64_t loaded = 0;  // the counter the last restart loaded
    int roundsWithSaves = 0;

    for (int round = 0; round < 24; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // RunSaver does not return, so the child cannot run on into the parent's checks.
        if (child == 0) {
            close(fds[0]);
            RunSaver(file, fds[1]);
        }
        // While the parent held this end open, the read loop below would wait forever instead of
        // reaching the end of the pipe.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random.Range(2000, 60000)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure the saver is gone before its file is opened again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with status " << WEXITSTATUS(status);

        // If the saver died before its first report, the save loaded in the last round is still
        // the newest known one.
        std::int64_t reported = loaded;
        std::int64_t value = 0;
        while (read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) {
            reported = value;
        }
        close(fds[0]);
        roundsWithSaves += reported > loaded ? 1 : 0;

        SaveTest::LogRecorder log;
        PreferenceStore store(file);
        SaveGameManager manager;
        Configure(manager, store);
        FakeHandler handler("Counter", std::nullopt);
        manager.RegisterSaveGameHandler(handler);
        manager.CreateOrLoadSaveData(false);
        if (reported == 0 && !handler.record) {
            continue;  // killed before the first save finished its slot
        }
        ASSERT_TRUE(handler.record.has_value()) << "round " << round;
        const std::int64_t counter = CounterOf(*handler.record);
        // If 41 was the last report, 42 is also right: the kill may have come after that save was
        // stored but before its report. A lower number would mean a lost save.
        EXPECT_TRUE(counter == reported || counter == reported + 1)
            << "round " << round << ": loaded " << counter << ", last finished save " << reported;
        EXPECT_EQ(*handler.record, RecordFor(counter)) << "round " << round;
        EXPECT_TRUE(log.lines.empty()) << log.lines.front().message;
        loaded = counter;
    }
    // Without this the test could pass with hardly any save interrupted.
    EXPECT_GT(roundsWithSaves, 12) << "too few rounds saved anything before the kill";
}

}  // namespace
