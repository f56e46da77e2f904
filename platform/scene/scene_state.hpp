#pragma once
// Engine internals: the scene bookkeeping behind SceneManager.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/event.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"

namespace Platform {

struct Engine::SceneState {
    // What a name or index resolves to.
    struct Target {
        int buildIndex = -1;
        std::string name;
    };

    BuildList buildList;
    std::filesystem::path buildListPath;  // where `buildList` came from ("" before first use)
    bool buildListLoaded = false;
    std::optional<Target> pending;
    int nextHandle = 2;  // 1 is the untitled scene the engine starts in
    Event<const Scene&> sceneLoaded;

    // The build list of the current assets directory (re-read when that directory changes).
    // A missing file is an empty list; a malformed one throws LoadError.
    const BuildList& List();
    // Resolves a name (build list, else a file under assets/scenes/) or returns nullopt.
    std::optional<Target> Resolve(std::string_view name);
    std::optional<Target> Resolve(int buildIndex);
};

}  // namespace Platform
