#pragma once
// The broadphase Bullet finds its contact pairs with.
//
// Bullet only solves contacts of rigid bodies; a collider or character proxy never pairs with
// another such proxy (see the pair filter). A general broadphase still walks every overlap of
// every moving proxy, and in a crowd of characters that is almost all of its work, while
// its trees re-file each moving proxy on every step. Here only the proxies that can start a
// pair (those whose filter group has `btBroadphaseProxy::DefaultFilter`: the bodies) search,
// once per step, in a grid that also holds every other proxy. Moving a proxy is a box update.
//
// Pairs stay in the pair cache while the boxes overlap; a step drops the pairs whose boxes
// came apart, and a destroyed proxy takes its pairs with it.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/detail/broadphase_grid.hpp"

namespace Platform::PhysicsDetail {

class PairBroadphase final : public btBroadphaseInterface {
public:
    PairBroadphase();
    ~PairBroadphase() override;
    PairBroadphase(const PairBroadphase&) = delete;
    PairBroadphase& operator=(const PairBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
    // The box around every proxy (empty proxies: a zero box at the origin).
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    std::size_t ProxyCount() const { return live_; }

private:
    struct Proxy : btBroadphaseProxy {
        std::uint32_t slot = 0;
        bool starter = false;  // searches for pairs
        bool alive = false;
    };

    static constexpr int kPassiveLayer = 0;
    static constexpr int kStarterLayer = 1;

    Proxy& At(btBroadphaseProxy* proxy) { return *static_cast<Proxy*>(proxy); }

    std::unique_ptr<btHashedOverlappingPairCache> pairs_;
    std::vector<std::unique_ptr<Proxy>> proxies_;  // by slot; stable addresses
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> starters_;  // slots, kept sorted so steps visit them in one order
    bool startersSorted_ = true;
    std::size_t live_ = 0;
    BroadphaseGrid grid_;
    std::vector<std::uint32_t> scratch_;
};

} // namespace Platform::PhysicsDetail
