/*
 * Reads the build list, resolves scene names and indexes against it, and answers the game's scene
 * calls. LoadScene does not load anything itself: it resolves the request to a target and stores
 * it as pending in the engine's scene state. The list is read on first need and cached there.
 * Below the game-facing calls, list errors travel as LoadError; those calls catch them, print them
 * and return a fallback.
 */
#include "platform/scene/scene_manager.hpp"

#include <filesystem>
#include <iostream>

#include "platform/core/app_paths.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_state.hpp"

namespace Platform {

// --- Build list ---------------------------------------------------------------------------------

std::filesystem::path BuildList::DefaultPath() { return AppPaths::AssetsDirectory() / "build_list.json"; }

// Accepts one object whose only permitted key is "scenes"; without that key the list is empty. A
// scene's place in the array becomes its build index.
BuildList BuildList::Load(const std::filesystem::path& file) {
    const std::string display = Detail::DisplayPath(file);
    const nlohmann::json document = Detail::ParseJsonFile(file);
    if (!document.is_object()) throw LoadError(display, "", "", "", "expected an object with \"scenes\"");
    BuildList list;
    for (const auto& [key, value] : document.items()) {
        if (key != "scenes") throw LoadError(display, "", "", "", "unknown key \"" + key + "\"");
        if (!value.is_array()) throw LoadError(display, "", "", "scenes", "expected an array of scene names");
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string field = "scenes[" + std::to_string(i) + "]";
            if (!value[i].is_string()) throw LoadError(display, "", "", field, "expected a scene name");
            const std::string name = value[i].get<std::string>();
            if (!Detail::IsSafeAssetName(name))
                throw LoadError(display, "", "", field, "invalid scene name \"" + name + "\"");
            // Names must be unique because IndexOf returns the first match, so a second entry
            // could never be reached by name.
            if (list.IndexOf(name) >= 0)
                throw LoadError(display, "", "", field, "scene \"" + name + "\" is listed twice");
            list.scenes.push_back(name);
        }
    }
    return list;
}

int BuildList::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// --- Engine-side state --------------------------------------------------------------------------

const BuildList& Engine::SceneState::List() {
    const std::filesystem::path path = BuildList::DefaultPath();
    // The cache is keyed by path alone: a changed assets directory causes a new read, but edits to
    // the same file do not.
    if (!buildListLoaded || path != buildListPath) {
        buildListPath = path;
        // Set before reading, so a broken file throws once. Later calls return the empty list set
        // below instead of parsing and reporting the file again.
        buildListLoaded = true;
        buildList = {};
        std::error_code error;
        // A missing file is no error and leaves the list empty. The error_code overload keeps a
        // failed disk query from throwing.
        if (std::filesystem::exists(path, error)) buildList = BuildList::Load(path);
    }
    return buildList;
}

std::optional<Engine::SceneState::Target> Engine::SceneState::Resolve(std::string_view name) {
    if (!Detail::IsSafeAssetName(name)) return std::nullopt;
    const int index = List().IndexOf(name);
    // A listed scene is accepted without looking for its file; only unlisted names are checked on
    // disk, and those get index -1.
    if (index >= 0) return Target{index, std::string(name)};
    std::error_code error;
    const auto file = AppPaths::AssetsDirectory() / "scenes" / (std::string(name) + ".json");
    if (std::filesystem::is_regular_file(file, error)) return Target{-1, std::string(name)};
    return std::nullopt;
}

std::optional<Engine::SceneState::Target> Engine::SceneState::Resolve(int buildIndex) {
    const BuildList& list = List();
    // The negative test comes first, because the cast would turn -1 into a huge unsigned number.
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= list.scenes.size()) return std::nullopt;
    return Target{buildIndex, list.scenes[static_cast<std::size_t>(buildIndex)]};
}

// --- Game-facing calls --------------------------------------------------------------------------

namespace {

// Build-list trouble is reported, not thrown, on the game-facing calls: game code has no way
// to handle it and the frame must go on.
template <typename F>
auto Guarded(F&& f, decltype(f()) fallback) {
    try {
        return f();
    } catch (const LoadError& e) {
        std::cerr << e.what() << '\n';
        return fallback;
    }
}

}  // namespace

bool SceneManager::LoadScene(int buildIndex) {
    auto& scenes = Engine::Current().scenes();
    const auto target = Guarded([&] { return scenes.Resolve(buildIndex); }, std::nullopt);
    if (!target) {
        std::cerr << "LoadScene: no scene with build index " << buildIndex << " (the build list has "
                  << sceneCountInBuildSettings() << ")\n";
        return false;
    }
    // Replaces a request still waiting, so the last successful call wins; a failed call returns
    // earlier and leaves the waiting one in place.
    scenes.pending = *target;
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    auto& scenes = Engine::Current().scenes();
    const auto target = Guarded([&] { return scenes.Resolve(name); }, std::nullopt);
    if (!target) {
        std::cerr << "LoadScene: no scene \"" << name << "\" in the build list or under "
                  << Detail::DisplayPath(AppPaths::AssetsDirectory() / "scenes") << '\n';
        return false;
    }
    scenes.pending = *target;
    return true;
}

// Returned by value, so the caller's copy does not change with a later load.
Scene SceneManager::GetActiveScene() { return Engine::Current().world().activeScene(); }

int SceneManager::sceneCountInBuildSettings() {
    auto& scenes = Engine::Current().scenes();
    return Guarded([&] { return static_cast<int>(scenes.List().scenes.size()); }, 0);
}

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    auto& scenes = Engine::Current().scenes();
    // The optional tells an index out of range from a real name; the caller sees only an empty
    // string.
    const auto target = Guarded([&] { return scenes.Resolve(buildIndex); }, std::nullopt);
    return target ? target->name : std::string{};
}

// Looks at the list alone, so a scene that LoadScene would accept by its file still gives -1 here.
int SceneManager::GetBuildIndexByName(std::string_view name) {
    auto& scenes = Engine::Current().scenes();
    return Guarded([&] { return scenes.List().IndexOf(name); }, -1);
}

bool SceneManager::isLoadPending() { return Engine::Current().scenes().pending.has_value(); }

// Returns a reference to the engine's own event, so a subscription must not be used beyond that
// engine's lifetime.
Event<const Scene&>& SceneManager::sceneLoaded() { return Engine::Current().scenes().sceneLoaded; }

}  // namespace Platform
