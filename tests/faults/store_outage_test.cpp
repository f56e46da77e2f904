// The save system on the app's own preference store through an outage: the data folder cannot
// be used for a while. The game keeps its state, every save reports failure, the outage is
// reported once in all, and the first save after the folder comes back writes everything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/app_paths.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/faults/fault_support.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;

int ErrorLines(const std::string& text) {
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("cannot") != std::string::npos || line.find("could not") != std::string::npos) ++lines;
    }
    return lines;
}

TEST(StoreOutage, SavesFailWithOneReportAndTheFirstSaveAfterTheOutageLandsEverything) {
    const Platform::Testing::TemporaryDirectory dir("zh-faults");
    const fs::path blocker = dir.path() / "blocked";
    std::ofstream(blocker) << "a file where the data folder should be";
    const fs::path data = blocker / "data";
    Platform::AppPaths::SetDataDirectory(data);
    struct CloseStore {
        ~CloseStore() { PreferenceStore::CloseDefault(); }
    } closeStore;

    Faults::SevereLog log;
    Faults::SavedGame game(PreferenceStore::Default());
    EXPECT_EQ(game.progress.record, "new game");
    for (const char* progress : {"level 1", "level 2", "level 3"}) {
        game.progress.Progress(progress);
        EXPECT_FALSE(game.manager.SaveGame()) << progress;
        EXPECT_EQ(game.progress.record, progress);
    }
    EXPECT_TRUE(log.lines.empty()) << "the save system repeated the store's report: " << log.lines.front();
    // The platform log: the store's one line.
    EXPECT_EQ(ErrorLines(log.PlatformText()), 1) << log.PlatformText();

    fs::remove(blocker);
    EXPECT_TRUE(game.manager.SaveGame());
    EXPECT_EQ(Faults::StoredProgress(data / PreferenceStore::FILE_NAME), "level 3");
}

}  // namespace
