#pragma once
// The big-fight level that the horde benchmark times and the steady-frame allocation test
// counts: an open ground, the level objects and the player as in the game's own levels, N
// zombies of the real templates in a disc around the player (about 1.1 units apart) and N / 4
// enemies of every behaviour in a ring outside it, facing in. The limiter lets a fifth of the
// enemies engage at once, so that a big crowd really fights. The joystick steers the leader
// around a slow circle so that the horde keeps moving and sweeps the enemy ring.
//
// Header-only, so that the benchmark can use it without the test libraries.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "platform/ui/joystick.hpp"
#include "tests/support/level_scene.hpp"

namespace HordeLevel {

// Frames run before anything is measured: the start invulnerability runs out, the horde closes
// up and the first fights start.
inline constexpr int WARMUP_FRAMES = 180;

inline std::string Number(float value) { return std::to_string(value); }

inline std::string Json(int zombies, int enemies) {
    static constexpr const char* ZOMBIE_KINDS[] = {"Zombie", "Zombie", "ZombieRunner", "ZombieBrute"};
    static constexpr const char* ENEMY_KINDS[] = {"EnemyWalker", "EnemyChaser", "EnemyHitter", "EnemyShooter",
                                                  "EnemyMixed"};
    std::string json = LevelScene::Opening(600, R"({"type": "CombatLimiter", "maxActiveCombatValue": )" +
                                                    std::to_string(std::max(3, enemies / 5)) + "}");
    json.reserve(json.size() + static_cast<std::size_t>(zombies + enemies) * 120u);
    // Sunflower disc: even spacing for any count.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    const float spacing = 1.1f;
    for (int i = 0; i < zombies; ++i) {
        const float r = spacing * std::sqrt(static_cast<float>(i) + 2.0f) * 0.6f;
        const float a = golden * static_cast<float>(i);
        json += R"({"template": ")" + std::string(ZOMBIE_KINDS[i % 4]) + R"(", "name": "Zombie )" +
                std::to_string(i) + R"(", "position": [)" + Number(r * std::cos(a)) + ", 0, " +
                Number(r * std::sin(a)) + "]},\n";
    }
    const float hordeRadius = spacing * std::sqrt(static_cast<float>(zombies) + 2.0f) * 0.6f;
    for (int i = 0; i < enemies; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(enemies);
        const float r = hordeRadius + 6.0f + static_cast<float>(i % 5) * 2.5f;
        const float heading = 270.0f - a * 180.0f / std::numbers::pi_v<float>;  // facing the centre
        json += R"({"template": ")" + std::string(ENEMY_KINDS[i % 5]) + R"(", "name": "Enemy )" +
                std::to_string(i) + R"(", "position": [)" + Number(r * std::cos(a)) + ", 0, " +
                Number(r * std::sin(a)) + R"(], "rotation": [0, )" + Number(heading) + ", 0]},\n";
    }
    json += R"({"name": "End"}]})";
    return json;
}

// Half deflection, one turn every 12 s (at 60 frames a second).
inline void Steer(Platform::Joystick& stick, std::int64_t frame) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(frame) / (12.0f * 60.0f);
    stick.SetDirection({0.5f * std::cos(a), 0.5f * std::sin(a)});
}

}  // namespace HordeLevel
