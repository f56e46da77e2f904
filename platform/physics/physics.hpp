#pragma once
// Scene queries and world-wide physics settings for game code.
//
// Every query filters by a layer mask and a trigger rule (QueryTriggerInteraction; UseGlobal
// follows `queriesHitTriggers`, true unless the physics settings say otherwise) and sees
// colliders where the last fixed step (or `SyncTransforms`) left them. Results come in a
// fixed order for a given world state: overlaps in the colliders' creation order, casts
// nearest first and then by creation order. Without a running engine, queries find nothing.
//
// Distances may be infinite. Rays and sweeps do not report colliders that contain their
// origin, except `SphereCastAll`, which lists the colliders the sphere touches at its origin
// first, with distance 0, point = origin and normal = -direction. A zero or non-finite
// direction, a negative radius or a NaN finds nothing.

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/physics/physics_types.hpp"

namespace Platform {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;  // valid until that collider is destroyed

    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class Physics {
public:
    static constexpr std::int32_t IGNORE_RAYCAST_LAYER = 1 << 2;
    static constexpr std::int32_t DEFAULT_RAYCAST_LAYERS = ~IGNORE_RAYCAST_LAYER;
    static constexpr std::int32_t ALL_LAYERS = ~0;
    static constexpr float NO_LIMIT = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Pushes moved transforms to the world now instead of at the next fixed step.
    static void SyncTransforms();

    // --- Overlaps ----------------------------------------------------------------------------
    // Every collider whose shape touches the sphere (a fresh list on each call).
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, LayerMask mask = ALL_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Fills `results` with the first colliders of that list; returns how many it wrote.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                     LayerMask mask = ALL_LAYERS,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- Rays --------------------------------------------------------------------------------
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = NO_LIMIT,
                        LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = NO_LIMIT, LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = NO_LIMIT,
        LayerMask mask = DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Fills `results` with the nearest hits; returns how many it wrote. Allocates nothing once
    // warmed up.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                               float maxDistance = NO_LIMIT, LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- Sphere sweeps -----------------------------------------------------------------------
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = NO_LIMIT, LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction, float maxDistance = NO_LIMIT,
        LayerMask mask = DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  std::span<RaycastHit> results, float maxDistance = NO_LIMIT,
                                  LayerMask mask = DEFAULT_RAYCAST_LAYERS,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace Platform
