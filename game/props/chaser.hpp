#pragma once
// A physics prop that homes in on the player: while the player is nearer than `range` (straight
// 3D distance) it turns to look straight at the player (full 3D look-at, world up) and pushes
// its rigid body forward along its own z axis with a force of `speed` × frame time, in the
// continuous-force mode. Without a body or a player it does nothing.
//
//   {"type": "Chaser", "range": 12, "speed": 600}

#include "game/actors/player_character.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class Chaser : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    float range = 0.0f;
    float speed = 0.0f;

    Platform::Rigidbody* Body() const { return _rb.Get(); }
    PlayerCharacter* Player() const { return _player.Get(); }

    void Start() override;
    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Ref<Platform::Rigidbody> _rb;
    Platform::Ref<PlayerCharacter> _player;
};

}  // namespace Game
