#pragma once
// Shared by the melee abilities: turning the player and restarting the outcome feedback.

#include "platform/core/math.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/transform.hpp"

namespace Game::Player::Abilities::Detail {

// Turns `player` to face the flat direction `flat`. A target straight above or below gives no
// direction: the player then keeps its facing instead of snapping to the world's forward.
inline void FaceFlat(Platform::Transform& player, const Platform::Vector3& flat) {
    if (Platform::Math::SqrMagnitude(flat) > 0.0f)
        player.SetRotation(Platform::Math::LookRotation(flat, Platform::Math::UP));
}

// Stops both sets, then plays the hit set when a target was found, else the miss set.
inline void PlayOutcome(const Platform::Ref<Platform::FeedbackSet>& hit,
                        const Platform::Ref<Platform::FeedbackSet>& miss, bool found) {
    if (Platform::FeedbackSet* set = hit.Get()) set->Stop();
    if (Platform::FeedbackSet* set = miss.Get()) set->Stop();
    if (Platform::FeedbackSet* set = (found ? hit : miss).Get()) set->Play();
}

}  // namespace Game::Player::Abilities::Detail
