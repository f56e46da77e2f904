// The broadphase Bullet's contact pairs come from: only body proxies start pairs, pairs follow
// the boxes, and proxies leave no pairs behind.

#include "platform/physics/detail/pair_broadphase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Platform::PhysicsDetail {
namespace {

class PairBroadphaseTest : public ::testing::Test {
protected:
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher{&_configuration};
    PairBroadphase _broadphase;

    btBroadphaseProxy* Body(const btVector3& center) {
        return Add(center, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    btBroadphaseProxy* Collider(const btVector3& center, const btVector3& half = {0.5f, 0.5f, 0.5f}) {
        return Add(center, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter, half);
    }
    btBroadphaseProxy* Add(const btVector3& center, int group, int mask,
                           const btVector3& half = {0.5f, 0.5f, 0.5f}) {
        return _broadphase.createProxy(center - half, center + half, 0, nullptr, group, mask, &_dispatcher);
    }
    void Move(btBroadphaseProxy* proxy, const btVector3& center) {
        const btVector3 half(0.5f, 0.5f, 0.5f);
        _broadphase.setAabb(proxy, center - half, center + half, &_dispatcher);
    }
    std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> Pairs() {
        _broadphase.calculateOverlappingPairs(&_dispatcher);
        std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> pairs;
        btOverlappingPairCache& cache = *_broadphase.getOverlappingPairCache();
        for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
            pairs.insert(std::minmax(pair.m_pProxy0, pair.m_pProxy1));
        }
        return pairs;
    }

    // Pairs in the cache that hold `proxy`, without a search.
    int PairsHolding(const btBroadphaseProxy* proxy) {
        btOverlappingPairCache& cache = *_broadphase.getOverlappingPairCache();
        int holding = 0;
        for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
            if (pair.m_pProxy0 == proxy || pair.m_pProxy1 == proxy) ++holding;
        }
        return holding;
    }
};

TEST_F(PairBroadphaseTest, OnlyBodiesStartPairsAndTwoBodiesPairOnce) {
    btBroadphaseProxy* a = Collider({0, 0, 0});
    btBroadphaseProxy* b = Collider({0.5f, 0, 0});     // overlaps a: colliders never pair
    btBroadphaseProxy* body = Body({0, 0.9f, 0});      // overlaps both
    btBroadphaseProxy* other = Body({0.4f, 1.2f, 0});  // overlaps the other body only
    const auto pairs = Pairs();
    EXPECT_EQ(pairs.count(std::minmax(a, b)), 0u);
    EXPECT_EQ(pairs.count(std::minmax(a, body)), 1u);
    EXPECT_EQ(pairs.count(std::minmax(b, body)), 1u);
    EXPECT_EQ(pairs.count(std::minmax(body, other)), 1u);
    EXPECT_EQ(_broadphase.getOverlappingPairCache()->getNumOverlappingPairs(),
              static_cast<int>(pairs.size()));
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

    _broadphase.destroyProxy(body, &_dispatcher);
    EXPECT_EQ(_broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    EXPECT_EQ(_broadphase.ProxyCount(), 1u);

    // A slot used again does not inherit anything of the proxy that had it.
    btBroadphaseProxy* again = Body({100, 0, 100});
    EXPECT_TRUE(Pairs().empty());
    _broadphase.destroyProxy(again, &_dispatcher);
    _broadphase.destroyProxy(ground, &_dispatcher);
    EXPECT_EQ(_broadphase.ProxyCount(), 0u);
}

TEST_F(PairBroadphaseTest, BoxQueriesAndWorldBox) {
    btVector3 lo;
    btVector3 hi;
    _broadphase.getBroadphaseAabb(lo, hi);
    EXPECT_EQ(lo, btVector3(0, 0, 0));
    EXPECT_EQ(hi, btVector3(0, 0, 0));

    Collider({0, 0, 0});
    Collider({10, 0, 0});
    Body({-5, 3, 0});
    _broadphase.getBroadphaseAabb(lo, hi);
    EXPECT_EQ(lo, btVector3(-5.5f, -0.5f, -0.5f));
    EXPECT_EQ(hi, btVector3(10.5f, 3.5f, 0.5f));

    struct Count final : btBroadphaseAabbCallback {
        int visits = 0;
        bool process(const btBroadphaseProxy*) override {
            ++visits;
            return true;
        }
    } count;
    _broadphase.aabbTest({-1, -1, -1}, {11, 1, 1}, count);
    EXPECT_EQ(count.visits, 2);
}

bool Touch(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(a.m_aabbMin[axis] <= b.m_aabbMax[axis] && a.m_aabbMax[axis] >= b.m_aabbMin[axis])) return false;
    }
    return true;
}

// Bodies among themselves: the pairs after every search are exactly those of touching boxes,
// while bodies move, come and go (slots used again, a destroyed one's pairs gone at once) and
// one has a box without numbers.
TEST_F(PairBroadphaseTest, BodiesPairExactlyWhileTheyMoveComeAndGo) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return range * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<btBroadphaseProxy*> bodies;
    for (int i = 0; i < 40; ++i) bodies.push_back(Body({next(12.0f), next(2.0f), next(12.0f)}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    btBroadphaseProxy* lost = Body({0, 0, 0});
    _broadphase.setAabb(lost, {nan, nan, nan}, {nan, nan, nan}, &_dispatcher);
    for (int search = 0; search < 30; ++search) {
        SCOPED_TRACE(search);
        for (btBroadphaseProxy*& body : bodies) {
            const btVector3 center = (body->m_aabbMin + body->m_aabbMax) * 0.5f;
            // Mostly small steps; now and then a jump across the area, or a body replaced.
            if (next(1.0f) < 0.05f) {
                _broadphase.destroyProxy(body, &_dispatcher);
                // Its pairs went with it, whether it had any or not.
                EXPECT_EQ(PairsHolding(body), 0);
                body = Body({next(12.0f), next(2.0f), next(12.0f)});
            } else if (next(1.0f) < 0.1f) {
                Move(body, {next(12.0f), next(2.0f), next(12.0f)});
            } else {
                Move(body, center + btVector3(next(0.6f) - 0.3f, 0, next(0.6f) - 0.3f));
            }
        }
        std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> expected;
        for (std::size_t a = 0; a < bodies.size(); ++a) {
            for (std::size_t b = a + 1; b < bodies.size(); ++b) {
                if (Touch(*bodies[a], *bodies[b])) expected.insert(std::minmax(bodies[a], bodies[b]));
            }
        }
        EXPECT_EQ(Pairs(), expected);
    }
}

// Files the passive proxies by the boxes it set last, as the physics world does.
class BoxHost final : public PairBroadphase::Host {
public:
    std::map<std::uint32_t, btBroadphaseProxy> boxes;  // by slot
    bool listEverything = false;  // also proxies it never moved (the broadphase files those)
    std::vector<btBroadphaseProxy*> created;
    int searches = 0;

    void GatherPassive(const btVector3& aabbMin, const btVector3& aabbMax, const btBroadphaseProxy*,
                       std::vector<std::uint32_t>& slots) override {
        btBroadphaseProxy box;
        box.m_aabbMin = aabbMin;
        box.m_aabbMax = aabbMax;
        for (const auto& [slot, known] : boxes) {
            if (Touch(box, known)) slots.push_back(slot);
        }
        if (listEverything) {
            for (btBroadphaseProxy* proxy : created) slots.push_back(PairBroadphase::SlotOf(proxy));
        }
    }
    void PairsFound(btOverlappingPairCache&) override { ++searches; }
};

TEST_F(PairBroadphaseTest, AHostFindsTheMovedCollidersTheBroadphaseTheOthers) {
    BoxHost host;
    _broadphase.SetHost(&host);
    btBroadphaseProxy* still = Collider({0, 0, 0});
    btBroadphaseProxy* moved = Collider({20, 0, 0});
    host.created = {still, moved};
    const auto move = [&](btBroadphaseProxy* proxy, const btVector3& center) {
        Move(proxy, center);
        host.boxes[PairBroadphase::SlotOf(proxy)] = *proxy;
    };
    move(moved, {5, 0, 0});
    btBroadphaseProxy* body = Body({0, 0.9f, 0});
    btBroadphaseProxy* other = Body({5, 0.9f, 0});
    btBroadphaseProxy* left = Body({20, 0.9f, 0});  // where the moved one was
    EXPECT_EQ(Pairs(), (std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>>{
                           std::minmax(still, body), std::minmax(moved, other)}));
    EXPECT_EQ(host.searches, 1);
    (void)left;

    // Listing a proxy the broadphase still files changes nothing; a proxy only the host knows
    // is found only where the host says (pairs already found stay while the boxes touch).
    host.listEverything = true;
    const auto pairs = Pairs();
    EXPECT_EQ(pairs.size(), 2u);
    EXPECT_EQ(_broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 2);
    host.listEverything = false;
    host.boxes.clear();
    btBroadphaseProxy* late = Body({5.2f, 0.9f, 0});
    EXPECT_EQ(Pairs().count(std::minmax(moved, late)), 0u);
    host.boxes[PairBroadphase::SlotOf(moved)] = *moved;
    EXPECT_EQ(Pairs().count(std::minmax(moved, late)), 1u);
    EXPECT_EQ(host.searches, 4);

    // Box queries see both kinds, and the bodies.
    move(moved, {5, 0, 0});
    struct Count final : btBroadphaseAabbCallback {
        std::set<const btBroadphaseProxy*> visited;
        bool process(const btBroadphaseProxy* proxy) override {
            visited.insert(proxy);
            return true;
        }
    } count;
    _broadphase.aabbTest({-1, -1, -1}, {6, 1, 1}, count);
    EXPECT_EQ(count.visited, (std::set<const btBroadphaseProxy*>{still, moved, body, other, late}));
    _broadphase.destroyProxy(moved, &_dispatcher);
    _broadphase.destroyProxy(still, &_dispatcher);
    EXPECT_EQ(Pairs(),
              (std::set<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>>{std::minmax(other, late)}));
}

}  // namespace

// A destroyed proxy whose partners are known has its pairs removed one by one: the cache must
// end up exactly as after its own walk over every pair, the same pairs in the same places,
// since that order is the order Bullet meets its contacts in.
TEST(PairRemovalOrderTest, RemovingByKnownPartnersLeavesTheCacheAsTheWalkDoes) {
    std::uint32_t seed = 777;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<btBroadphaseProxy> proxies(24);
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            proxies[i].m_uniqueId = static_cast<int>(i) + 1;
            proxies[i].m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            proxies[i].m_collisionFilterMask = btBroadphaseProxy::AllFilter;
        }
        btBroadphaseProxy* gone = &proxies[next(24)];
        btHashedOverlappingPairCache walked;
        btHashedOverlappingPairCache ordered;
        const auto partnersOf = [](btOverlappingPairCache& cache, const btBroadphaseProxy* proxy) {
            std::vector<btBroadphaseProxy*> partners;
            for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
                const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
                if (pair.m_pProxy0 == proxy) partners.push_back(pair.m_pProxy1);
                if (pair.m_pProxy1 == proxy) partners.push_back(pair.m_pProxy0);
            }
            return partners;
        };
        // Pairs come and go in a random order, so that the proxy's sit anywhere in the array.
        for (int step = 0; step < 90; ++step) {
            btBroadphaseProxy* a = next(3) == 0 ? gone : &proxies[next(24)];
            btBroadphaseProxy* b = &proxies[next(24)];
            if (a == b) continue;
            if (next(4) == 0) {
                walked.removeOverlappingPair(a, b, nullptr);
                ordered.removeOverlappingPair(a, b, nullptr);
                continue;
            }
            const bool full = partnersOf(ordered, gone).size() >= PairBroadphase::KNOWN_PARTNERS;
            if ((a == gone || b == gone) && full && ordered.findPair(a, b) == nullptr) continue;
            walked.addOverlappingPair(a, b);
            ordered.addOverlappingPair(a, b);
        }
        std::vector<btBroadphaseProxy*> partners = partnersOf(ordered, gone);
        ASSERT_LE(partners.size(), PairBroadphase::KNOWN_PARTNERS);
        // Known in any order: the broadphase keeps them as they came and went.
        std::reverse(partners.begin(), partners.end());

        walked.removeOverlappingPairsContainingProxy(gone, nullptr);
        PairBroadphase::RemovePairsInOrder(ordered, gone, partners, nullptr);
        ASSERT_EQ(ordered.getNumOverlappingPairs(), walked.getNumOverlappingPairs());
        for (int i = 0; i < walked.getNumOverlappingPairs(); ++i) {
            EXPECT_EQ(ordered.getOverlappingPairArray()[i].m_pProxy0,
                      walked.getOverlappingPairArray()[i].m_pProxy0);
            EXPECT_EQ(ordered.getOverlappingPairArray()[i].m_pProxy1,
                      walked.getOverlappingPairArray()[i].m_pProxy1);
        }
        // And the cache still finds every pair left.
        for (int i = 0; i < walked.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = walked.getOverlappingPairArray()[i];
            EXPECT_NE(ordered.findPair(pair.m_pProxy0, pair.m_pProxy1), nullptr);
        }
    }
}

}  // namespace Platform::PhysicsDetail
