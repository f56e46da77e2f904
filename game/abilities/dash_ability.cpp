/*
 * Plans a run length once, turns it into a duration, then moves the player frame by frame until
 * that time has passed. The target found at the start only shapes the plan; the strike at the end
 * relies on a second search from where the player has stopped. Invulnerability brackets both the
 * run and the strike.
 */
#include "game/abilities/dash_ability.hpp"

#include <string>

#include "game/actors/damageable.hpp"
#include "game/actors/player_character.hpp"
#include "platform/core/time.hpp"
#include "platform/system/log.hpp"

namespace Game::Player::Abilities {

using namespace Platform;

Sequence DashAbility::Handle(Ref<PlayerCharacter> playerCharacter) {
    if (!playerCharacter) co_return;
    PlayerCharacter& player = *playerCharacter;
    Transform& body = player.transform();

    player.SetInvulnerable(true);

    const Ref<Damageable> aimed = GetClosestValidTarget(player.gameObject());
    const Vector3 destination = aimed ? aimed->transform().position() - body.forward() * targetDistanceOffset
                                      : body.position() + body.forward() * maxRange;
    // A non-positive speed could never arrive: such a dash makes no step at all.
    const float duration = speed > 0.0f ? Math::Distance(body.position(), destination) / speed : 0.0f;

    if (FeedbackSet* feedback = dashFeedback.Get()) {
        feedback->Stop();
        feedback->Play();
    }

    // Example: a target 5 units straight ahead with offset 0.25 and speed 10 gives 4.75 / 10 =
    // 0.475 s; frames of 0.1 s then make five steps, 5.0 units in all. The last step is not
    // shortened.
    float timePassed = 0.0f;
    while (timePassed < duration) {
        const float dt = Time::deltaTime();
        timePassed += dt;
        player.Move(body.forward() * (speed * dt));
        co_await NextFrame();
    }

    // Strictly nearer: at the default of 2.0, a target exactly 2.0 away is not struck.
    if (const Ref<Damageable> struck = GetClosestValidTarget(player.gameObject());
        struck && Math::Distance(body.position(), struck->transform().position()) < AttackDistance) {
        struck->TakeDamage(damage);
        Log::Write(LogKind::Log, "Game", "dashing into: " + struck->gameObject().name());
    }

    player.SetInvulnerable(false);
}

void DashAbility::VisitFields(FieldVisitor& visitor) {
    Ability::VisitFields(visitor);
    visitor.Field("speed", speed);
    visitor.Field("dashFeedback", dashFeedback);
    visitor.Field("targetDistanceOffset", targetDistanceOffset);
    visitor.Field("AttackDistance", AttackDistance);
    visitor.Field("damage", damage);
}

}  // namespace Game::Player::Abilities
