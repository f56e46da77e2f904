// The build list (assets/build_list.json), as the app reads it at start and as the scene manager
// reads it for the game: any text either loads as a list of distinct, safe scene names or raises
// `LoadError`; the scene manager's game-facing calls never throw and agree with the list (none
// when it is bad); loading a listed scene loads it or raises `LoadError` (its file may be
// missing) and a failed load keeps the scene that was there.
//
// Each input is written as the build list of one of two asset folders, taking turns, so that the
// scene manager (which keeps the list of the folder it last read) reads every input afresh. Both
// folders hold the scene files "Fuzz" and "Level"; other names have no file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::BuildList;
using Platform::SceneManager;

// Never destroyed: see scene_file_fuzzer.cpp.
Platform::Engine& TheEngine() {
    static Platform::Engine& engine = *new Platform::Engine();
    return engine;
}

fs::path folders[2];
int turn = 0;

void CheckLoaded(const BuildList& list) {
    for (std::size_t i = 0; i < list.scenes.size(); ++i) {
        ZH_FUZZ_CHECK(Platform::Detail::IsSafeAssetName(list.scenes[i]));
        ZH_FUZZ_CHECK(list.IndexOf(list.scenes[i]) == static_cast<int>(i));
    }
}

// The scene manager sees the same list, or an empty one when the file is bad.
void CheckSceneManager(const std::optional<BuildList>& list) {
    const int count = SceneManager::sceneCountInBuildSettings();
    ZH_FUZZ_CHECK(count == (list ? static_cast<int>(list->scenes.size()) : 0));
    ZH_FUZZ_CHECK(SceneManager::GetSceneNameByBuildIndex(-1).empty());
    ZH_FUZZ_CHECK(SceneManager::GetSceneNameByBuildIndex(count).empty());
    for (int i = 0; i < count && i < 8; ++i) {
        const std::string name = SceneManager::GetSceneNameByBuildIndex(i);
        ZH_FUZZ_CHECK(name == list->scenes[static_cast<std::size_t>(i)]);
        ZH_FUZZ_CHECK(SceneManager::GetBuildIndexByName(name) == i);
    }
}

// The app's start (scene 0, outside a frame) and the game's step to the last level (inside one).
void LoadListedScenes(const BuildList& list) {
    Platform::Engine& engine = TheEngine();
    if (list.scenes.empty()) return;
    const std::string before = SceneManager::GetActiveScene().name;
    try {
        engine.LoadSceneImmediately(0);
        ZH_FUZZ_CHECK(SceneManager::GetActiveScene().name == list.scenes.front());
        ZH_FUZZ_CHECK(SceneManager::GetActiveScene().buildIndex == 0);
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty() && !error.file().empty());
        ZH_FUZZ_CHECK(SceneManager::GetActiveScene().name == before);
    }

    const int last = static_cast<int>(list.scenes.size()) - 1;
    const std::string current = SceneManager::GetActiveScene().name;
    ZH_FUZZ_CHECK(SceneManager::LoadScene(last));
    try {
        engine.Step();
        ZH_FUZZ_CHECK(SceneManager::GetActiveScene().buildIndex == last);
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty() && !error.file().empty());
        ZH_FUZZ_CHECK(SceneManager::GetActiveScene().name == current);
    }
    ZH_FUZZ_CHECK(!SceneManager::isLoadPending());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    Fuzz::SilenceStreams();
    for (int i = 0; i < 2; ++i) {
        folders[i] = Fuzz::ScratchDirectory() / ("assets-" + std::to_string(i));
        fs::create_directories(folders[i] / "scenes");
        Fuzz::WriteFile(folders[i] / "scenes" / "Fuzz.json", R"({"objects": [{"name": "Empty"}]})");
        Fuzz::WriteFile(folders[i] / "scenes" / "Level.json", R"({"objects": [{"name": "Ground"}]})");
    }
    Platform::AppPaths::SetAssetsDirectory(folders[0]);
    TheEngine().LoadSceneImmediately("Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    turn ^= 1;
    const fs::path file = folders[turn] / "build_list.json";
    Fuzz::WriteFile(file, Fuzz::Text(data, size));
    Platform::AppPaths::SetAssetsDirectory(folders[turn]);

    std::optional<BuildList> list;
    try {
        list = BuildList::Load(file);
        CheckLoaded(*list);
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty() && !error.file().empty());
    }
    CheckSceneManager(list);
    if (list) LoadListedScenes(*list);
    return 0;
}
