/*
 * Launches one blob per use and passes it this ability, which carries the settings the blob works
 * with. An empty `vomitTemplate` throws nothing, and VisitFields exposes the settings by name.
 */
#include "game/abilities/vomit_ability.hpp"

#include "game/abilities/vomit.hpp"
#include "game/abilities/vomit_pool.hpp"
#include "game/actors/player_character.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"

namespace Game::Player::Abilities {

using namespace Platform;

Sequence VomitAbility::Handle(Ref<PlayerCharacter> playerCharacter) {
    if (!playerCharacter) co_return;
    if (const Vomit* blob = vomitTemplate.Get()) {
        const Transform& player = playerCharacter->transform();
        Vomit& thrown = Instantiate(*blob, player.position() + Math::UP, player.rotation());
        thrown.Initialize(*this);
    }
    // Reached without a template too, so a caller awaiting Handle for a live player resumes on a
    // later frame either way.
    co_await NextFrame();
}

void VomitAbility::VisitFields(FieldVisitor& visitor) {
    Ability::VisitFields(visitor);
    visitor.Field("power", power);
    visitor.Field("radius", radius);
    visitor.Field("duration", duration);
    visitor.Field("tickRate", tickRate);
    visitor.Field("angle", angle);
    visitor.Field("damage", damage);
    visitor.Field("vomitTemplate", vomitTemplate);
    visitor.Field("vomitPoolTemplate", vomitPoolTemplate);
    visitor.Field("vomitParticle", vomitParticle);
}

}  // namespace Game::Player::Abilities
