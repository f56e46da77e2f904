#pragma once
// The player's ranged area ability: it throws a blob (`Vomit`) forward and upward from the
// player; where the blob lands on the ground it becomes a pool (`VomitPool`) that damages every
// enemy in it at a fixed rate for a fixed time. The ability carries every number the blob and
// the pool use.
//
// `Handle` clones `vomitTemplate` 1 unit above the player with the player's rotation, hands it
// this ability, and ends on the next frame; the blob lives on by itself. The ability searches
// no target. `vomitParticle` is the player's effect that the action sequence plays for every
// ability it fires.

#include <cstdint>

#include "game/enemies/ability.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/ref.hpp"

namespace Game::Player::Abilities {

class Vomit;
class VomitPool;

class VomitAbility : public Ability {
public:
    // Force on the blob at launch, in the blob body's continuous-force mode.
    float power = 0.0f;
    // Pool radius: its damage area and its visual size.
    float radius = 0.0f;
    // Pool lifetime, seconds.
    float duration = 0.0f;
    // Seconds between the pool's damage ticks.
    float tickRate = 0.0f;
    // Upward launch pitch, degrees.
    float angle = 0.0f;
    // Damage per enemy collider per tick.
    std::int32_t damage = 0;
    Platform::Ref<Vomit> vomitTemplate;
    Platform::Ref<VomitPool> vomitPoolTemplate;
    Platform::Ref<Platform::ParticleEffect> vomitParticle;

    Platform::Sequence Handle(Platform::Ref<PlayerCharacter> playerCharacter) override;
    void VisitFields(Platform::FieldVisitor& visitor);
};

}  // namespace Game::Player::Abilities
