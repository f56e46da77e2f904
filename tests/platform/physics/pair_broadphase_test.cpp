// The broadphase Bullet's contact pairs come from: only body proxies start pairs, pairs follow
// the boxes, and proxies leave no pairs behind.

#include "platform/physics/detail/pair_broadphase.hpp"

#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace Platform::PhysicsDetail {
namespace {

class PairBroadphaseTest : public ::testing::Test {
protected:
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher {&configuration};
    PairBroadphase broadphase;

    btBroadphaseProxy* Body(const btVector3& center) { return Add(center, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter); }
    btBroadphaseProxy* Collider(const btVector3& center, const btVector3& half = {0.5f, 0.5f, 0.5f}) {
        return Add(center, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter, half);
    }
    btBroadphaseProxy* Add(const btVector3& center, int group, int mask, const btVector3& half = {0.5f, 0.5f, 0.5f}) {
        return broadphase.createProxy(center - half, center + half, 0, nullptr, group, mask, &dispatcher);
    }
    void Move(btBroadphaseProxy* proxy, const btVector3& center) {
        const btVector3 half(0.5f, 0.5f, 0.5f);
        broadphase.setAabb(proxy, center - half, center + half, &dispatcher);
    }
    std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> Pairs() {
        broadphase.calculateOverlappingPairs(&dispatcher);
        std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> pairs;
        btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
        for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
            pairs.insert(std::minmax(pair.m_pProxy0, pair.m_pProxy1));
        }
        return pairs;
    }
};

TEST_F(PairBroadphaseTest, OnlyBodiesStartPairsAndTwoBodiesPairOnce) {
    btBroadphaseProxy* a = Collider({0, 0, 0});
    btBroadphaseProxy* b = Collider({0.5f, 0, 0});  // overlaps a: colliders never pair
    btBroadphaseProxy* body = Body({0, 0.9f, 0});   // overlaps both
    btBroadphaseProxy* other = Body({0.4f, 1.2f, 0});  // overlaps the other body only
    const auto pairs = Pairs();
    EXPECT_EQ(pairs.count(std::minmax(a, b)), 0u);
    EXPECT_EQ(pairs.count(std::minmax(a, body)), 1u);
    EXPECT_EQ(pairs.count(std::minmax(b, body)), 1u);
    EXPECT_EQ(pairs.count(std::minmax(body, other)), 1u);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), static_cast<int>(pairs.size()));
}

TEST_F(PairBroadphaseTest, PairsFollowTheBoxesAndLeaveWithTheirProxies) {
    btBroadphaseProxy* ground = Collider({0, -1, 0}, {50, 0.5f, 50});  // spans many cells
    btBroadphaseProxy* body = Body({0, 0, 0});
    EXPECT_EQ(Pairs().size(), 1u);

    Move(body, {40, 0, -40});  // still over the wide ground
    EXPECT_EQ(Pairs().size(), 1u);
    Move(body, {0, 5, 0});  // lifted off
    EXPECT_TRUE(Pairs().empty());
    Move(body, {0, 0, 0});
    EXPECT_EQ(Pairs().size(), 1u);

    broadphase.destroyProxy(body, &dispatcher);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    EXPECT_EQ(broadphase.ProxyCount(), 1u);

    // A slot used again does not inherit anything of the proxy that had it.
    btBroadphaseProxy* again = Body({100, 0, 100});
    EXPECT_TRUE(Pairs().empty());
    broadphase.destroyProxy(again, &dispatcher);
    broadphase.destroyProxy(ground, &dispatcher);
    EXPECT_EQ(broadphase.ProxyCount(), 0u);
}

TEST_F(PairBroadphaseTest, BoxQueriesAndWorldBox) {
    btVector3 lo;
    btVector3 hi;
    broadphase.getBroadphaseAabb(lo, hi);
    EXPECT_EQ(lo, btVector3(0, 0, 0));
    EXPECT_EQ(hi, btVector3(0, 0, 0));

    Collider({0, 0, 0});
    Collider({10, 0, 0});
    Body({-5, 3, 0});
    broadphase.getBroadphaseAabb(lo, hi);
    EXPECT_EQ(lo, btVector3(-5.5f, -0.5f, -0.5f));
    EXPECT_EQ(hi, btVector3(10.5f, 3.5f, 0.5f));

    struct Count final : btBroadphaseAabbCallback {
        int visits = 0;
        bool process(const btBroadphaseProxy*) override {
            ++visits;
            return true;
        }
    } count;
    broadphase.aabbTest({-1, -1, -1}, {11, 1, 1}, count);
    EXPECT_EQ(count.visits, 2);
}

} // namespace
} // namespace Platform::PhysicsDetail
