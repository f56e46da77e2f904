#pragma once
// Small level scenes for the level-flow tests, written into a temporary assets folder next to
// copies of the game's real templates and settings, with their own build list.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/ui.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "tests/support/level_scene.hpp"
#include "tests/support/test_world.hpp"

namespace LevelTests {

// A flat arena: the player at the origin facing +z, `zombies` placed zombies in a row behind it,
// `enemies` harmless enemies (1 health, no behaviours) far ahead at z = 80, the exit at
// (0, 0, exitZ), the HUD and the level controller.
struct Arena {
    Arena(int enemyCount = 0, float clear = 0.5f, int zombieCount = 0, float exit = 30.0f,
          std::string extra = {})
        : enemies(enemyCount),
          clearPercentageNeeded(clear),
          zombies(zombieCount),
          exitZ(exit),
          extraObjects(std::move(extra)) {}

    int enemies;
    float clearPercentageNeeded;
    int zombies;
    float exitZ;
    std::string extraObjects;  // more object entries, each followed by a comma
};

inline std::string ArenaJson(const Arena& arena) {
    std::string json = LevelScene::Opening(200, R"(
        {"type": "LevelController", "clearPercentageNeeded": )" +
                                                    std::to_string(arena.clearPercentageNeeded) + R"(,
         "zombieTemplates": [{"template": "Zombie", "component": "Zombie"}]},
        {"type": "CombatLimiter"})");
    for (int i = 0; i < arena.enemies; ++i) {
        json += R"({"name": "Enemy )" + std::to_string(i) + R"(", "layer": 11, "position": [)" +
                std::to_string(-30 + 3 * i) + R"(, 0, 80], "components": [
          {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
          {"type": "Enemy", "maxHealth": 1}]},
        )";
    }
    for (int i = 0; i < arena.zombies; ++i) {
        json += R"({"template": "Zombie", "name": "Zombie )" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(-6 + 2 * i) + R"(, 0, -4]},
        )";
    }
    json += arena.extraObjects;
    json += R"({"template": "Exit", "position": [0, 0, )" + std::to_string(arena.exitZ) + R"(]}]})";
    return json;
}

inline int Count(std::string_view text, std::string_view part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class LevelWorld {
public:
    LevelWorld() {
        const std::filesystem::path& assets = world.UseTemporaryAssets();
        const std::filesystem::path source = Platform::Testing::SourceAssetsDirectory();
        std::filesystem::copy(source / "templates", assets / "templates",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(source / "settings", assets / "settings",
                              std::filesystem::copy_options::recursive);
        world.WriteAsset("scenes/Loading.json", R"({"objects": []})");
    }

    // Writes the build list "Loading", then the given levels in order.
    void WriteLevels(const std::vector<std::pair<std::string, Arena>>& levels) {
        std::string list = R"({"scenes": ["Loading")";
        for (const auto& [name, arena] : levels) {
            list += ", \"" + name + "\"";
            world.WriteAsset("scenes/" + name + ".json", ArenaJson(arena));
        }
        world.WriteAsset("build_list.json", list + "]}");
    }

    void Load(std::string_view name) {
        world.LoadScene(name);
        world.Step();
    }

    Game::LevelController& Controller() const { return *Game::LevelController::Instance(); }
    Game::PlayerCharacter& Player() const { return *Platform::FindObjectOfType<Game::PlayerCharacter>(); }
    Game::UI& Hud() const { return *Platform::FindObjectOfType<Game::UI>(); }
    std::vector<Game::Zombie*> Zombies() const { return Platform::FindObjectsOfType<Game::Zombie>(); }
    std::vector<Game::Enemy*> Enemies() const { return Platform::FindObjectsOfType<Game::Enemy>(); }
    std::string SceneName() const { return Platform::SceneManager::GetActiveScene().name; }

    Platform::Testing::TestWorld world;
    Platform::ScopedLogCapture log;
};

}  // namespace LevelTests
