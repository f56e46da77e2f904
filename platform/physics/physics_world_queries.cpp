// PhysicsWorld: broadphase gathering and the overlap, ray and sphere-cast queries.
//
// Candidates come from the per-layer grid; each candidate is then tested exactly against its
// `Core`. Results are sorted (creation order, or distance then creation order), so they never
// depend on the grid's layout.

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/world_impl.hpp"

namespace Platform {

using namespace PhysicsDetail;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Upper bound for "infinite" query lengths when the world is empty.
constexpr float FALLBACK_REACH = 1.0e4f;

bool BySequence(const Candidate& a, const Candidate& b) { return a.sequence < b.sequence; }

// Fills `out` with what `search` visits, in creation order. A search mostly finds a handful, so
// each one moves to its place as it arrives, which is cheaper than sorting afterwards; past a
// few dozen the rest are sorted at the end instead.
template <typename Search>
void Gather(std::vector<Candidate>& out, Search&& search) {
    constexpr std::size_t PLACED_ON_ARRIVAL = 32;
    out.clear();
    search([&out](std::uint32_t index, std::uint64_t sequence) {
        out.push_back({sequence, index});
        if (out.size() > PLACED_ON_ARRIVAL) return;
        Candidate* at = &out.back();
        for (; at != out.data() && at[-1].sequence > sequence; --at) *at = at[-1];
        *at = {sequence, index};
    });
    if (out.size() > PLACED_ON_ARRIVAL) std::sort(out.begin(), out.end(), BySequence);
}

}  // namespace

void PhysicsWorld::Impl::GatherAabb(const Vector3& min, const Vector3& max, std::vector<Candidate>& out,
                                    std::uint32_t layerMask) const {
    Gather(out, [&](auto&& visit) { grid.Query(min, max, layerMask, visit); });
}

void PhysicsWorld::Impl::GatherRay(const Vector3& from, const Vector3& to, float radius,
                                   std::vector<Candidate>& out, std::uint32_t layerMask) const {
    Gather(out, [&](auto&& visit) { grid.QuerySegment(from, to, radius, layerMask, visit); });
}

float PhysicsWorld::Impl::ClampDistance(const Vector3& origin, float maxDistance) const {
    if (maxDistance <= FALLBACK_REACH) return maxDistance;
    btVector3 min;
    btVector3 max;
    broadphase->getBroadphaseAabb(min, max);
    Vector3 lo = FromBt(min);
    Vector3 hi = FromBt(max);
    if (staleBoxes > 0) {
        // Boxes Bullet has not been given (rays without an end are rare: the game's have one).
        for (const ColliderRecord& c : colliders) {
            if (!c.boxStale) continue;
            lo = glm::min(lo, c.bounds.min());
            hi = glm::max(hi, c.bounds.max());
        }
    }
    // No collider lies farther away than the farthest corner of everything.
    const Vector3 far = glm::max(glm::abs(lo - origin), glm::abs(hi - origin));
    const float reach = glm::length(far) + 1.0f;
    return std::min(maxDistance, std::isfinite(reach) ? reach : FALLBACK_REACH);
}

void PhysicsWorld::Impl::CastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 float maxDistance, const QueryFilter& filter, bool includeStartOverlaps,
                                 bool firstOnly, std::vector<WorldHit>& out) const {
    out.clear();
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || radius < 0.0f) return;
    if (std::isnan(maxDistance) || maxDistance < 0.0f) return;
    const float length = glm::length(direction);
    if (!(length > 1e-12f)) return;
    const Vector3 dir = direction / length;
    const float reach = ClampDistance(origin, maxDistance);

    GatherRay(origin, origin + dir * reach, radius, scratchCandidates, filter.layerMask);
    scratchOrdered.clear();
    for (const Candidate& candidate : scratchCandidates) {
        const ColliderRecord& c = colliders[candidate.index];
        if (!PassesFilter(c, filter)) continue;
        CastHit hit;
        const CastResult result = Cast(c.core, origin, dir, reach, radius, hit);
        if (result == CastResult::Hit) {
            scratchOrdered.push_back(
                {candidate.sequence, {HandleOf(candidate.index), hit.point, hit.normal, hit.distance}});
        } else if (result == CastResult::StartsInside && includeStartOverlaps) {
            scratchOrdered.push_back({candidate.sequence, {HandleOf(candidate.index), origin, -dir, 0.0f}});
        }
    }
    const auto nearer = [](const std::pair<std::uint64_t, WorldHit>& a,
                           const std::pair<std::uint64_t, WorldHit>& b) {
        return a.second.distance != b.second.distance ? a.second.distance < b.second.distance
                                                      : a.first < b.first;
    };
    if (firstOnly) {
        const auto best = std::min_element(scratchOrdered.begin(), scratchOrdered.end(), nearer);
        if (best != scratchOrdered.end()) out.push_back(best->second);
        return;
    }
    std::sort(scratchOrdered.begin(), scratchOrdered.end(), nearer);
    for (const auto& entry : scratchOrdered) out.push_back(entry.second);
}

namespace {

// `Overlap(Core::Sphere(center, radius), shape)`. Spheres and capsules (the crowd) skip its
// dispatch: the arithmetic is the very one it reaches for them.
bool SphereTouches(const Vector3& center, float radius, const Core& shape) {
    switch (shape.kind) {
        case CoreKind::Point:
            return glm::length(center - shape.a) <= radius + shape.radius;
        case CoreKind::Segment: {
            float t = 0.0f;
            const Vector3 closest = ClosestOnSegment(center, shape.a, shape.b, t);
            return glm::length(center - closest) <= radius + shape.radius;
        }
        case CoreKind::Box:
            break;
    }
    return Overlap(Core::Sphere(center, radius), shape);
}

// Hands each collider that touches the sphere to `take(index, record)`, in creation order,
// until `take` returns false.
template <typename Take>
void ForEachSphereOverlap(const PhysicsWorld::Impl& impl, const Vector3& center, float radius,
                          const QueryFilter& filter, Take&& take) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return;
    impl.GatherAabb(center - Vector3(radius), center + Vector3(radius), impl.scratchCandidates,
                    filter.layerMask);
    for (const Candidate& candidate : impl.scratchCandidates) {
        const ColliderRecord& c = impl.colliders[candidate.index];
        if (impl.PassesFilter(c, filter) && SphereTouches(center, radius, c.core) &&
            !take(candidate.index, c))
            return;
    }
}

}  // namespace

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter,
                                 std::vector<ColliderHandle>& out) const {
    out.clear();
    const Impl& impl = *_impl;
    ForEachSphereOverlap(impl, center, radius, filter, [&](std::uint32_t index, const ColliderRecord&) {
        out.push_back(impl.HandleOf(index));
        return true;
    });
}

std::size_t PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter,
                                        std::span<ColliderHandle> out) const {
    if (out.empty()) return 0;
    const Impl& impl = *_impl;
    std::size_t count = 0;
    ForEachSphereOverlap(impl, center, radius, filter, [&](std::uint32_t index, const ColliderRecord&) {
        out[count++] = impl.HandleOf(index);
        return count < out.size();
    });
    return count;
}

void PhysicsWorld::OverlapSphereOwners(const Vector3& center, float radius, const QueryFilter& filter,
                                       std::vector<Collider*>& out) const {
    out.clear();
    // A collider that passes the filter is alive, so its record's owner is what `Owner` gives.
    ForEachSphereOverlap(*_impl, center, radius, filter, [&](std::uint32_t, const ColliderRecord& c) {
        if (c.owner != nullptr) out.push_back(c.owner);
        return true;
    });
}

std::size_t PhysicsWorld::OverlapSphereOwners(const Vector3& center, float radius, const QueryFilter& filter,
                                              std::span<Collider*> out) const {
    if (out.empty()) return 0;
    std::size_t count = 0;
    ForEachSphereOverlap(*_impl, center, radius, filter, [&](std::uint32_t, const ColliderRecord& c) {
        if (c.owner != nullptr) out[count++] = c.owner;
        return count < out.size();
    });
    return count;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           const QueryFilter& filter, WorldHit& hit) const {
    _impl->CastAll(origin, 0.0f, direction, maxDistance, filter, false, true, _impl->scratchHits);
    if (_impl->scratchHits.empty()) return false;
    hit = _impl->scratchHits.front();
    return true;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const QueryFilter& filter, std::vector<WorldHit>& out) const {
    _impl->CastAll(origin, 0.0f, direction, maxDistance, filter, false, false, out);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance, const QueryFilter& filter, WorldHit& hit) const {
    _impl->CastAll(origin, radius, direction, maxDistance, filter, false, true, _impl->scratchHits);
    if (_impl->scratchHits.empty()) return false;
    hit = _impl->scratchHits.front();
    return true;
}

void PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 float maxDistance, const QueryFilter& filter,
                                 std::vector<WorldHit>& out) const {
    _impl->CastAll(origin, radius, direction, maxDistance, filter, true, false, out);
}

}  // namespace Platform
