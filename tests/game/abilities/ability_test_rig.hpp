#pragma once
// A player at the origin facing +z with one ability under test, run directly (as the action
// sequence would) and observed frame by frame.

#include <cmath>

#include "tests/game/actors/player_test_rig.hpp"

namespace GameTests {

inline Platform::Vector3 AtAngle(float degrees, float distance, float height = 0.0f) {
    const float r = degrees * Platform::Math::DEG_TO_RAD;
    return {std::sin(r) * distance, height, std::cos(r) * distance};
}

class AbilityTest : public ::testing::Test {
protected:
    AbilityTest() {
        _rig.player->aggroRadius = 0.0f;  // keep the automatic attack out of the way
        _world.Step();
    }

    // Starts the ability's sequence on the player, as the action sequence does.
    Platform::SequenceHandle Use(Game::Player::Abilities::Ability& ability) {
        return _rig.player->StartSequence(ability.Handle(Platform::Ref<Game::PlayerCharacter>(_rig.player)));
    }

    Platform::Vector3 Forward() const { return _rig.transform().forward(); }

    Platform::Testing::TestWorld _world;
    PlayerRig _rig{_world};
};

}  // namespace GameTests
