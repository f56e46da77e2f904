// PhysicsWorld: broadphase gathering and the overlap, ray and sphere-cast queries.
//
// Candidates come from Bullet's dynamic AABB trees; each candidate is then tested exactly
// against its `Core`. Results are sorted (creation order, or distance then creation order), so
// they never depend on the trees' internal layout.

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/world_impl.hpp"

namespace Platform {

using namespace PhysicsDetail;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Upper bound for "infinite" query lengths when the world is empty.
constexpr float kFallbackReach = 1.0e4f;

// Collects the colliders of the leaves a tree query reaches whose layer is in the mask (body
// proxies are skipped). Rejecting by layer here, before the sort, matters in crowds: a search
// for the few enemies around a zombie reaches mostly other zombies.
class LeafGatherer final : public btDbvt::ICollide {
public:
    LeafGatherer(std::vector<Candidate>& out, const std::vector<ColliderRecord>& colliders,
                 std::uint32_t layerMask)
        : out_(out), colliders_(colliders), layerMask_(layerMask) {}

    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex2() != kColliderObject) return;
        const auto index = static_cast<std::uint32_t>(object->getUserIndex());
        const ColliderRecord& c = colliders_[index];
        if ((layerMask_ & (1u << static_cast<unsigned>(c.layer))) == 0) return;
        out_.push_back({c.sequence, index});
    }

private:
    std::vector<Candidate>& out_;
    const std::vector<ColliderRecord>& colliders_;
    std::uint32_t layerMask_;
};

bool BySequence(const Candidate& a, const Candidate& b) { return a.sequence < b.sequence; }

} // namespace

// The broadphase's own tree queries are not used: in some Bullet builds they allocate their
// traversal stack on every call. These walk its two trees (moving and settled proxies) with
// stacks that persist between queries.
void PhysicsWorld::Impl::GatherAabb(const Vector3& min, const Vector3& max,
                                    std::vector<Candidate>& out, std::uint32_t layerMask) const {
    out.clear();
    LeafGatherer gatherer(out, colliders, layerMask);
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(min), ToBt(max));
    for (const btDbvt& tree : broadphase->m_sets) {
        tree.collideTVNoStackAlloc(tree.m_root, volume, treeStack, gatherer);
    }
    std::sort(out.begin(), out.end(), BySequence);
}

void PhysicsWorld::Impl::GatherRay(const Vector3& from, const Vector3& to, float radius,
                                   std::vector<Candidate>& out, std::uint32_t layerMask) const {
    out.clear();
    const Vector3 grow(radius);
    if (glm::length(to - from) <= 1e-6f) {
        GatherAabb(glm::min(from, to) - grow, glm::max(from, to) + grow, out, layerMask);
        return;
    }
    const btVector3 start = ToBt(from);
    btVector3 direction = ToBt(to) - start;
    const btScalar length = direction.length();
    direction /= length;
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
        signs[i] = inverse[i] < 0.0f ? 1u : 0u;
    }
    LeafGatherer gatherer(out, colliders, layerMask);
    for (const btDbvt& tree : broadphase->m_sets) {
        tree.rayTestInternal(tree.m_root, start, ToBt(to), inverse, signs, length, ToBt(-grow),
                             ToBt(grow), treeStack, gatherer);
    }
}

float PhysicsWorld::Impl::ClampDistance(const Vector3& origin, float maxDistance) const {
    if (maxDistance <= kFallbackReach) return maxDistance;
    btVector3 min;
    btVector3 max;
    broadphase->getBroadphaseAabb(min, max);
    const Vector3 lo = FromBt(min);
    const Vector3 hi = FromBt(max);
    // No collider lies farther away than the farthest corner of everything.
    const Vector3 far = glm::max(glm::abs(lo - origin), glm::abs(hi - origin));
    const float reach = glm::length(far) + 1.0f;
    return std::min(maxDistance, std::isfinite(reach) ? reach : kFallbackReach);
}

void PhysicsWorld::Impl::CastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 float maxDistance, const QueryFilter& filter,
                                 bool includeStartOverlaps, bool firstOnly,
                                 std::vector<WorldHit>& out) const {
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
            scratchOrdered.push_back({candidate.sequence, {HandleOf(candidate.index), hit.point, hit.normal, hit.distance}});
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

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter,
                                 std::vector<ColliderHandle>& out) const {
    out.clear();
    const Impl& impl = *impl_;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return;
    const Core probe = Core::Sphere(center, radius);
    impl.GatherAabb(center - Vector3(radius), center + Vector3(radius), impl.scratchCandidates, filter.layerMask);
    for (const Candidate& candidate : impl.scratchCandidates) {
        const ColliderRecord& c = impl.colliders[candidate.index];
        if (impl.PassesFilter(c, filter) && Overlap(probe, c.core)) out.push_back(impl.HandleOf(candidate.index));
    }
}

std::size_t PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                        const QueryFilter& filter,
                                        std::span<ColliderHandle> out) const {
    const Impl& impl = *impl_;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return 0;
    const Core probe = Core::Sphere(center, radius);
    impl.GatherAabb(center - Vector3(radius), center + Vector3(radius), impl.scratchCandidates, filter.layerMask);
    std::size_t count = 0;
    for (const Candidate& candidate : impl.scratchCandidates) {
        if (count == out.size()) break;
        const ColliderRecord& c = impl.colliders[candidate.index];
        if (impl.PassesFilter(c, filter) && Overlap(probe, c.core)) out[count++] = impl.HandleOf(candidate.index);
    }
    return count;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           const QueryFilter& filter, WorldHit& hit) const {
    impl_->CastAll(origin, 0.0f, direction, maxDistance, filter, false, true, impl_->scratchHits);
    if (impl_->scratchHits.empty()) return false;
    hit = impl_->scratchHits.front();
    return true;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const QueryFilter& filter, std::vector<WorldHit>& out) const {
    impl_->CastAll(origin, 0.0f, direction, maxDistance, filter, false, false, out);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance, const QueryFilter& filter, WorldHit& hit) const {
    impl_->CastAll(origin, radius, direction, maxDistance, filter, false, true, impl_->scratchHits);
    if (impl_->scratchHits.empty()) return false;
    hit = impl_->scratchHits.front();
    return true;
}

void PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 float maxDistance, const QueryFilter& filter,
                                 std::vector<WorldHit>& out) const {
    impl_->CastAll(origin, radius, direction, maxDistance, filter, true, false, out);
}

} // namespace Platform
