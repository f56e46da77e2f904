#pragma once
// A fractured model: an object shown as pre-cut chunks that sit together as one solid-looking
// piece until the model explodes; then every chunk becomes a rigid body and flies apart.
//
// Contract:
// - Chunks: the model's child objects that carry a `FracturedChunk`. A model created without any
//   (the usual case: data files describe the model, not its pieces) cuts itself on creation into
//   `columns` × `rows` × `layers` equal boxes filling `size` (local units, centred on the
//   object), each drawn as a "Chunk" mesh of `color`. While whole, chunks have no colliders of
//   their own: the model's object (its author) provides the solid shape.
// - `Explode(position, force)` works once; later calls do nothing. It detaches every chunk to
//   the scene root (keeping its world placement), gives it a box collider and a rigid body of
//   `chunkMass`, and changes its velocity by `force` / (1 + d) away from `position` (d its
//   distance from there; the direction is tipped up by `upwardsModifier`), with a spin. Chunks
//   are removed `chunkLifetime` seconds later (never when it is 0 or less). Then `Exploded` is
//   raised, once in the model's lifetime, whatever made it explode.
// - Strikes: a rigid body that enters the model's strike zone (the model's box grown by
//   `strikeMargin` on every side) with a momentum (mass × speed) of at least `strikeMomentum`
//   explodes the model by itself, at the body's position, with the body's speed as the force.
//   A `strikeMomentum` of 0 or less turns this off. Character movers and static colliders never
//   strike.
//
//   {"type": "FracturedModel", "size": [4, 3, 0.6], "columns": 4, "rows": 3, "color": "#8A7F72"}

#include <cstdint>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {

class FracturedModel;

// Marks a child object as one piece of its parent's fractured model.
class FracturedChunk final : public Component {};

// The zone a fractured model watches for strikes (a trigger box on a child of the model).
class FractureStrikeZone final : public Component {
public:
    Ref<FracturedModel> model;

    void OnTriggerEnter(Collider& other) override;
    void VisitFields(FieldVisitor& visitor) override;
};

class FracturedModel final : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Vector3 size{1.0f, 1.0f, 1.0f};
    std::int32_t columns = 3;
    std::int32_t rows = 3;
    std::int32_t layers = 1;
    Color color{0.55f, 0.5f, 0.45f, 1.0f};
    float chunkMass = 0.5f;
    float chunkLifetime = 4.0f;
    float upwardsModifier = 0.5f;
    float strikeMomentum = 30.0f;
    float strikeMargin = 0.4f;

    // Raised once, when the model first explodes.
    Event<> Exploded;

    void Explode(const Vector3& position, float force);
    bool IsExploded() const { return _exploded; }
    // The chunks (live ones; after an explosion they are scene roots until removed).
    const std::vector<Ref<GameObject>>& Chunks() const { return _chunks; }
    // How often the model exploded by a strike (0 or 1).
    int StrikeCount() const { return _strikes; }

    // For the strike zone: a collider entered it.
    void HandleStrike(Collider& other);

    void Awake() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Cut();
    void CreateStrikeZone();

    std::vector<Ref<GameObject>> _chunks;
    Ref<GameObject> _strikeZone;
    bool _exploded = false;
    int _strikes = 0;
};

}  // namespace Platform
