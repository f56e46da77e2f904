#include "game/enemies/fc_mathf.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "game/actors/damageable.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/game_object.hpp"

namespace Game {

using namespace Platform;

Ref<Damageable> FCMathf::GetClosestValidTarget(const GameObject& origin, float maxRange, float maxAngle,
                                               LayerMask targetLayer, bool requireLOS) {
    // The line of sight is tested for every caller alike; the flag only documents intent.
    (void)requireLOS;

    // Reused between calls: the search runs for many actors every frame. It calls no game code,
    // so it cannot re-enter itself.
    static std::vector<Collider*> buffer(64);

    const Vector3 position = origin.transform().position();
    int count = 0;
    for (;;) {
        count = Physics::OverlapSphereNonAlloc(position, maxRange, buffer, targetLayer);
        if (static_cast<std::size_t>(count) < buffer.size()) break;
        buffer.resize(buffer.size() * 2);  // full: there may be more; ask again with room to spare
    }
    // Most zombies have no enemy around: they need no facing.
    if (count == 0) return Ref<Damageable>();
    const std::span<Collider* const> hits(buffer.data(), static_cast<std::size_t>(count));

    const float half = maxAngle * 0.5f;
    float bestAngle = 360.0f;
    Damageable* best = nullptr;
    const Vector3 facing = Math::Flat(origin.transform().forward());
    // A crowd fills the sphere, and most of it loses on the angle. The angle never decreases as
    // the cosine falls, so once a candidate has won, or lost on its angle, every cosine up to its
    // own loses too: those are dropped before their angle is computed. (A NaN cosine is dropped
    // as well; its angle would lose every comparison.)
    float losingCosine = -std::numeric_limits<float>::infinity();
    // Looked up by name only once a candidate needs a line of sight: most searches in a crowd
    // end before that.
    std::optional<LayerMask> sightBlockers;
    const auto blockers = [&sightBlockers] {
        if (!sightBlockers) {
            const int defaultLayer = LayerMask::NameToLayer("Default");
            sightBlockers = defaultLayer >= 0 ? LayerMask(1 << defaultLayer) : LayerMask();
        }
        return *sightBlockers;
    };

    for (Collider* collider : hits) {
        const Vector3 targetPosition = collider->gameObject().transform().position();
        const Vector3 flat = GetFlatDirection(position, targetPosition);
        const float cosine = Math::AngleCosine(flat, facing);
        if (!(cosine > losingCosine)) continue;
        const float angle = Math::AngleFromCosine(cosine);
        if (!(angle < bestAngle) || !(angle < half)) {
            losingCosine = cosine;
            continue;
        }
        // Looked up only for the few candidates that would win.
        Damageable* candidate = collider->gameObject().GetComponent<Damageable>();
        if (candidate == nullptr) continue;

        // A zero flat direction (a candidate straight above or below) casts no ray: a ray
        // without a direction hits nothing.
        const float distance = Math::Distance(position, targetPosition);
        if (Math::SqrMagnitude(flat) > 0.0f && Physics::Raycast(position, flat, distance, blockers()))
            continue;

        best = candidate;
        bestAngle = angle;
        losingCosine = cosine;
    }
    return Ref<Damageable>(best);
}

}  // namespace Game
