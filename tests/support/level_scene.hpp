#pragma once
// The opening of a level scene as the game's own levels have it, for tests and benchmarks that
// write their own levels: a square ground `groundSize` wide, the "Level" object with
// `levelComponents` (the entries of its component list), the camera target, the HUD and the
// player wired to the HUD's bars. Object entries follow, each ending with a comma, then "]}".
//
// Header-only, so that the benchmarks can use it without the test libraries.

#include <string>
#include <string_view>

namespace LevelScene {

inline std::string Opening(int groundSize, std::string_view levelComponents) {
    const std::string size = std::to_string(groundSize);
    return R"({"objects": [
      {"name": "Ground", "layer": 9, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [)" +
           size + ", 1, " + size + R"(]}]},
      {"name": "Level", "components": [)" +
           std::string(levelComponents) + R"(]},
      {"name": "CameraTarget"},
      {"template": "HUD"},
      {"template": "Player", "position": [0, 0, 0],
       "overrides": [{"type": "PlayerCharacter", "camTarget": "CameraTarget",
                      "rageBar": {"path": "HUD/RageBar", "component": "HealthBar"},
                      "abilityBar1": {"path": "HUD/AbilityBar1", "component": "HealthBar"},
                      "abilityBar2": {"path": "HUD/AbilityBar2", "component": "HealthBar"}}]},
)";
}

}  // namespace LevelScene
