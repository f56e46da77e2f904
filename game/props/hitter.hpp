#pragma once
// A placeholder for a prop that would strike the player: on its first frame it takes its rigid
// body and the scene's player, and that is all it ever does. `speed`, `range` and `damage` are
// kept as editor data for such a behaviour; nothing reads them.
//
//   {"type": "Hitter", "speed": 4, "range": 2, "damage": 1}

#include <cstdint>

#include "game/actors/player_character.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class Hitter : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    float speed = 0.0f;
    float range = 0.0f;
    std::int32_t damage = 0;

    Platform::Rigidbody* Body() const { return _rb.Get(); }
    PlayerCharacter* Player() const { return _player.Get(); }

    void Start() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Ref<Platform::Rigidbody> _rb;
    Platform::Ref<PlayerCharacter> _player;
};

}  // namespace Game
