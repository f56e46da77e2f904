/*
 * Throws a line out and back in two timed legs of equal length, with the damage between them. The
 * aimed point is fixed before the first leg, from the target or the range and then cut short by a
 * blocking ray. The hand is read afresh on every step, so both legs follow a moving player. One
 * `target` reference carries the outcome: once it is empty, the damage and the drag are both
 * skipped.
 */
#include "game/abilities/grapple_ability.hpp"

#include <algorithm>

#include "game/actors/damageable.hpp"
#include "game/actors/player_character.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics.hpp"

namespace Game::Player::Abilities {

using namespace Platform;

Sequence GrappleAbility::Handle(Ref<PlayerCharacter> playerCharacter) {
    if (!playerCharacter) co_return;
    PlayerCharacter& player = *playerCharacter;
    // The hand moves with the player; every step reads where it is now.
    auto hand = [this, &player] {
        const GameObject* origin = grappleOrigin.Get();
        return origin != nullptr ? origin->transform().position() : player.transform().position();
    };

    const Vector3 start = hand();
    Ref<Damageable> target = GetClosestValidTarget(player.gameObject());
    Vector3 aimed = target ? target->transform().position()
                           : player.transform().position() + player.transform().forward() * maxRange;

    // The ray is only as long as the distance to the aimed point, so geometry behind the target
    // does not block the grapple.
    if (RaycastHit hit;
        Physics::Raycast(hand(), aimed - start, hit, Math::Distance(start, aimed), blockingLayer)) {
        target.Reset();
        aimed = hit.point;
    }

    // A non-positive speed could never arrive: both legs are then instant.
    const float halfDuration =
        speed > 0.0f ? Math::Distance(player.transform().position(), aimed) / speed * 0.5f : 0.0f;

    // Both ends are placed at the hand before the line is enabled, so it never shows points left
    // from an earlier throw.
    if (LineRenderer* line = grappleLine.Get()) {
        line->SetPosition(0, start);
        line->SetPosition(1, start);
        line->SetEnabled(true);
    }

    float timePassed = 0.0f;
    // A zero `halfDuration` skips the loop, and with it the division. For a distance of 10 at
    // speed 10 the leg lasts 0.5 s; frames of 0.2 s give fractions 0.4, 0.8 and 1.2, the last
    // capped at 1 so the tip ends on the aimed point.
    while (timePassed < halfDuration) {
        timePassed += Time::deltaTime();
        if (LineRenderer* line = grappleLine.Get()) {
            line->SetPosition(1, Math::Lerp(hand(), aimed, std::min(1.0f, timePassed / halfDuration)));
        }
        co_await NextFrame();
    }

    if (Damageable* victim = target.Get()) victim->TakeDamage(impactDamage);

    timePassed = 0.0f;
    while (timePassed < halfDuration) {
        timePassed += Time::deltaTime();
        // The ends of the blend are swapped here: the tip leaves the aimed point and closes on the
        // hand's present position.
        const Vector3 tip = Math::Lerp(aimed, hand(), std::min(1.0f, timePassed / halfDuration));
        if (LineRenderer* line = grappleLine.Get()) line->SetPosition(1, tip);
        if (Damageable* victim = target.Get(); victim != nullptr && !victim->CompareTag("Wall")) {
            victim->transform().SetPosition({tip.x, 0.0f, tip.z});
        }
        co_await NextFrame();
    }

    if (LineRenderer* line = grappleLine.Get()) line->SetEnabled(false);
}

void GrappleAbility::VisitFields(FieldVisitor& visitor) {
    Ability::VisitFields(visitor);
    visitor.Field("speed", speed);
    visitor.Field("grappleLine", grappleLine);
    visitor.Field("grappleOrigin", grappleOrigin);
    visitor.Field("impactDamage", impactDamage);
    visitor.Field("blockingLayer", blockingLayer);
}

}  // namespace Game::Player::Abilities
