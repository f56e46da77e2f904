/*
 * Forwards physics settings and queries to the world of the current PhysicsSystem, looked up
 * afresh on each call, so no world pointer is held here. With no system running, setters do
 * nothing, getters give fixed defaults and queries report no hits. Casts come back from the world
 * as WorldHits, which carry collider handles, and are turned into RaycastHits, which carry
 * Collider pointers, before they reach the caller. The multi-hit casts share one scratch list on
 * the way, while sphere overlaps have the world write owners straight into the caller's storage.
 */
#include "platform/physics/physics.hpp"

#include <algorithm>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/game_object.hpp"

namespace Platform {

namespace {

// Query results of the world before they become RaycastHits; reused by every call.
std::vector<WorldHit>& HitScratch() {
    // One list for the whole program, which keeps its capacity between calls so that repeated
    // casts seldom allocate. A caller has to finish converting its hits before another multi-hit
    // cast starts, and two threads must not run such casts at once.
    static std::vector<WorldHit> hits;
    return hits;
}

// The mask goes over as unsigned bits, so a negative value keeps its meaning: -1 becomes
// 0xFFFFFFFF, which is layers 0 to 31, and layer 31 alone is the sign bit.
QueryFilter Filter(LayerMask mask, QueryTriggerInteraction triggers) { return {mask.bits(), triggers}; }

// Needs the same world that produced the hit, since the handle is resolved to its Collider there.
RaycastHit ToHit(const PhysicsWorld& world, const WorldHit& hit) {
    return {hit.point, hit.normal, hit.distance, world.Owner(hit.collider)};
}

}  // namespace

// Null for a hit without a collider, so a result that was never filled in can be asked too.
Transform* RaycastHit::transform() const { return collider != nullptr ? &collider->transform() : nullptr; }

Rigidbody* RaycastHit::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

// The fallback equals the value the world's own gravity field is initialised with.
Vector3 Physics::gravity() {
    PhysicsSystem* system = PhysicsSystem::Current();
    return system != nullptr ? system->world().gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->world().SetGravity(gravity);
}

bool Physics::queriesHitTriggers() {
    PhysicsSystem* system = PhysicsSystem::Current();
    // The null test must come first: it short-circuits the call through the pointer. The answer
    // without a system is true, like the initial value of the world's flag.
    return system == nullptr || system->world().queriesHitTriggers();
}

// Without a system the value is dropped, not remembered for one created later.
void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->world().SetQueriesHitTriggers(hit);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsSystem* system = PhysicsSystem::Current())
        system->world().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsSystem* system = PhysicsSystem::Current();
    // With no system no layer pair counts as ignored.
    return system != nullptr && system->world().GetIgnoreLayerCollision(layerA, layerB);
}

void Physics::SyncTransforms() {
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->SyncTransforms();
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> result;
    if (PhysicsSystem* system = PhysicsSystem::Current()) {
        system->world().OverlapSphereOwners(center, radius, Filter(mask, triggers), result);
    }
    return result;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                   LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return 0;
    return static_cast<int>(
        system->world().OverlapSphereOwners(center, radius, Filter(mask, triggers), results));
}

bool Physics::CheckSphere(const Vector3& center, float radius, LayerMask mask,
                          QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return false;
    // A single slot is enough, as only whether something was found matters; the handle itself is
    // thrown away.
    ColliderHandle first;
    return system->world().OverlapSphere(center, radius, Filter(mask, triggers),
                                         std::span<ColliderHandle>(&first, 1)) > 0;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    // Receives the details this overload does not report; the yes or no answer is the other
    // overload's.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return false;
    WorldHit found;
    // On a miss `hit` keeps whatever the caller had in it, because it is assigned only after this
    // test.
    if (!system->world().Raycast(origin, direction, maxDistance, Filter(mask, triggers), found)) return false;
    hit = ToHit(system->world(), found);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> result;
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return result;
    std::vector<WorldHit>& hits = HitScratch();
    system->world().RaycastAll(origin, direction, maxDistance, Filter(mask, triggers), hits);
    result.reserve(hits.size());
    for (const WorldHit& hit : hits) result.push_back(ToHit(system->world(), hit));
    return result;
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    // An empty buffer can take nothing, so the search is skipped altogether.
    if (system == nullptr || results.empty()) return 0;
    std::vector<WorldHit>& hits = HitScratch();
    system->world().RaycastAll(origin, direction, maxDistance, Filter(mask, triggers), hits);
    // The world gathers its full list first and the surplus is cut here: 10 hits into 4 slots
    // return 4, the first 4 in the world's order. With 3 hits into 8 slots, slots 3 to 7 keep
    // their old contents, so callers must read only up to the returned count.
    const std::size_t count = std::min(hits.size(), results.size());
    for (std::size_t i = 0; i < count; ++i) results[i] = ToHit(system->world(), hits[i]);
    return static_cast<int>(count);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return false;
    WorldHit found;
    // As with Raycast, a miss leaves the caller's `hit` untouched.
    if (!system->world().SphereCast(origin, radius, direction, maxDistance, Filter(mask, triggers), found)) {
        return false;
    }
    hit = ToHit(system->world(), found);
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, LayerMask mask,
                                               QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> result;
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr) return result;
    std::vector<WorldHit>& hits = HitScratch();
    system->world().SphereCastAll(origin, radius, direction, maxDistance, Filter(mask, triggers), hits);
    // The final size is known here, so the result allocates at most once.
    result.reserve(hits.size());
    for (const WorldHit& hit : hits) result.push_back(ToHit(system->world(), hit));
    return result;
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                                QueryTriggerInteraction triggers) {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (system == nullptr || results.empty()) return 0;
    std::vector<WorldHit>& hits = HitScratch();
    system->world().SphereCastAll(origin, radius, direction, maxDistance, Filter(mask, triggers), hits);
    // Bounds the copy by both lists, so neither is read or written past its end.
    const std::size_t count = std::min(hits.size(), results.size());
    for (std::size_t i = 0; i < count; ++i) results[i] = ToHit(system->world(), hits[i]);
    return static_cast<int>(count);
}

}  // namespace Platform
