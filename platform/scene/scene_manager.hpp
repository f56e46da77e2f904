#pragma once
// Scene loading as game code sees it.
//
// The build list (assets/build_list.json: {"scenes": ["Loading", "Level1", ...]}) numbers the
// scenes: index 0 is the loading scene, 1..n the levels. Each scene's objects live in
// assets/scenes/<Name>.json ({"objects": [...]}; the object entry format is described in
// scene_loader.hpp, the field value rules in field_json.hpp).
//
// `LoadScene` replaces the current scene at the start of the next frame: every object not kept
// with DontDestroyOnLoad is destroyed (OnDisable, OnDestroy), then the new scene's objects are
// created and woken. A second request before then replaces the first. An unknown name or index
// is logged to stderr and ignored (the call returns false).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/scene/scene.hpp"

namespace Platform {

struct BuildList {
    std::vector<std::string> scenes;

    // Throws LoadError for a missing or malformed file.
    static BuildList Load(const std::filesystem::path& file);
    // assets/build_list.json of the current assets directory.
    static std::filesystem::path DefaultPath();
    int IndexOf(std::string_view name) const;  // -1 if absent
};

class SceneManager {
public:
    static bool LoadScene(int buildIndex);
    // A build-list name, or the name of any scene file under assets/scenes/.
    static bool LoadScene(std::string_view name);
    static Scene GetActiveScene();
    static int sceneCountInBuildSettings();
    // "" when out of range.
    static std::string GetSceneNameByBuildIndex(int buildIndex);
    static int GetBuildIndexByName(std::string_view name);
    static bool isLoadPending();
    // Raised after a scene's objects are created and awake (before their Start).
    static Event<const Scene&>& sceneLoaded();
};

}  // namespace Platform
