#include "game/enemies/fc_mathf.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <typeinfo>
#include <vector>

#include "game/actors/damageable.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/game_object.hpp"

namespace Game {

using namespace Platform;

namespace {

// `object.GetComponent<Damageable>()`, with the answer of each dynamic_cast remembered per
// component type: the search asks it of crowds that repeat a handful of types, and a failing
// cast walks the type's bases by name. Whether a cast succeeds depends only on the dynamic type
// and on where in the object the Component pointer sits, so that pair is the key. Collisions
// in the table just cast again.
Damageable* FindDamageable(const GameObject& object) {
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t placement = 0;  // the Component's offset inside the complete object
        enum class Answer : std::uint8_t { No, Downcast, Cast } answer = Answer::No;
    };
    static std::array<Entry, 64> table{};

    for (std::size_t i = 0, n = object.componentCount(); i < n; ++i) {
        Component& component = object.GetComponentAt(i);
        const std::type_info& type = typeid(component);
        const std::ptrdiff_t placement = reinterpret_cast<const char*>(&component) -
                                         static_cast<const char*>(dynamic_cast<const void*>(&component));
        const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(&type) >> 3;
        Entry& entry = table[(key ^ (key >> 6) ^ static_cast<std::uintptr_t>(placement)) % table.size()];
        if (entry.type != &type || entry.placement != placement) {
            Damageable* cast = dynamic_cast<Damageable*>(&component);
            entry.type = &type;
            entry.placement = placement;
            // When the Damageable found is the one this Component belongs to, the downcast
            // reaches it without a search.
            entry.answer = cast == nullptr                               ? Entry::Answer::No
                           : static_cast<Component*>(cast) == &component ? Entry::Answer::Downcast
                                                                         : Entry::Answer::Cast;
            if (cast != nullptr) return cast;
            continue;
        }
        switch (entry.answer) {
            case Entry::Answer::No:
                break;
            case Entry::Answer::Downcast:
                return static_cast<Damageable*>(&component);
            case Entry::Answer::Cast:
                return dynamic_cast<Damageable*>(&component);
        }
    }
    return nullptr;
}

}  // namespace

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
        Damageable* candidate = FindDamageable(collider->gameObject());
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
