#pragma once
// The broadphase Bullet finds its contact pairs with.
//
// Bullet only solves contacts of rigid bodies; a collider or character proxy never pairs with
// another such proxy (see the pair filter). A general broadphase still walks every overlap of
// every moving proxy, and in a crowd of characters that is almost all of its work, while
// its trees re-file each moving proxy on every step. Here only the proxies that can start a
// pair (those whose filter group has `btBroadphaseProxy::DefaultFilter`: the bodies) search,
// once per step: among themselves by a sweep along x (they are few, and move every step), for
// the other proxies in a grid. Moving a proxy is a box update.
//
// Pairs stay in the pair cache while the boxes overlap; a step drops the pairs whose boxes
// came apart, and a destroyed proxy takes its pairs with it.
//
// An owner that keeps the boxes of the passive proxies (the colliders) in an index of its own
// can take their filing over (`SetHost`): a passive proxy then stays filed here only with the
// box it was created with, until its box is first set, and is found through the host from then
// on. Moving a crowd then costs the broadphase nothing but the boxes themselves.

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/physics/detail/broadphase_grid.hpp"

namespace Platform::PhysicsDetail {

class PairBroadphase final : public btBroadphaseInterface {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // Appends the slots (`SlotOf`) of the passive proxies whose boxes may touch
        // [aabbMin, aabbMax]: more is fine, none may be missing, except that with a `starter`
        // it may leave out the proxies the pair cache's filter turns away from that starter.
        // Proxies still filed here may be listed or not.
        virtual void GatherPassive(const btVector3& aabbMin, const btVector3& aabbMax,
                                   const btBroadphaseProxy* starter, std::vector<std::uint32_t>& slots) = 0;
        // Called at the end of every pair search, before Bullet's narrowphase reads the pairs.
        virtual void PairsFound(btOverlappingPairCache& pairs) = 0;
    };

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
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return _pairs.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return _pairs.get(); }
    // The box around every proxy (empty proxies: a zero box at the origin).
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    std::size_t ProxyCount() const { return _live; }

    // Set once, before the first step; the host must outlive the broadphase.
    void SetHost(Host* host) { _host = host; }
    // A proxy's partners are kept while it has at most this many pairs.
    static constexpr std::size_t KNOWN_PARTNERS = 8;
    // Removes the pairs of `proxy` with each of `partners` (all of its pairs, at most
    // KNOWN_PARTNERS) from `pairs` in the very order `removeOverlappingPairsContainingProxy`
    // would, which reads the pairs front to back and, after each removal, reads again the place
    // the last pair moved into. The order of the pairs left decides the order of Bullet's
    // contacts, so it must not change. `partners` may be the proxy's own list, which the
    // removals change: it is read before the first.
    static void RemovePairsInOrder(btOverlappingPairCache& pairs, btBroadphaseProxy* proxy,
                                   std::span<btBroadphaseProxy* const> partners, btDispatcher* dispatcher);
    // A proxy's slot: fixed for its lifetime, reused after it is destroyed.
    static std::uint32_t SlotOf(const btBroadphaseProxy* proxy) {
        return static_cast<const Proxy*>(proxy)->slot;
    }
    btBroadphaseProxy* ProxyAt(std::uint32_t slot) { return _proxies[slot].get(); }

private:
    struct Proxy : btBroadphaseProxy {
        std::uint32_t slot = 0;
        bool starter = false;  // searches for pairs
        bool alive = false;
        bool filed = false;  // a passive proxy in `_grid` (with a host, until its box is first set)
        bool swept = false;  // a starter in `_sweep`
        // Pairs in the pair cache holding it, and while they are few the proxies at their
        // other ends: the cache finds a proxy's pairs only by reading all of them, which for
        // every proxy that goes in a big fight (a shot, a fallen zombie) is quadratic. Most hold
        // none or a few; the rest still take the cache's own walk.
        std::uint32_t pairs = 0;
        bool partnersKnown = true;  // `partners` holds all `pairs` of them
        std::array<btBroadphaseProxy*, KNOWN_PARTNERS> partners{};

        void NotePartner(btBroadphaseProxy* partner);
        void ForgetPartner(btBroadphaseProxy* partner);
    };
    // Told of every pair the cache adds or removes, to keep `Proxy::pairs` and `partners`.
    class PairCounter final : public btOverlappingPairCallback {
    public:
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
        void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                    btDispatcher* dispatcher) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                   btDispatcher* dispatcher) override;
    };

    static constexpr int PASSIVE_LAYER = 0;

    // A starter on the sweep: its box's extent along x, copied at the start of a search.
    struct Sweep {
        float minX = 0.0f;
        float maxX = 0.0f;
        std::uint32_t slot = 0;
    };
    // Lists every pair of starters whose boxes touch in `_starterPairs`, lower slot first,
    // sorted.
    void PairStarters();

    Proxy& At(btBroadphaseProxy* proxy) { return *static_cast<Proxy*>(proxy); }
    // Adds the host's passive proxies around [aabbMin, aabbMax] to `_scratch` (those not
    // filed here).
    void GatherFromHost(const btVector3& aabbMin, const btVector3& aabbMax, const btBroadphaseProxy* starter);

    PairCounter _pairCounter;
    std::unique_ptr<btHashedOverlappingPairCache> _pairs;
    std::vector<std::unique_ptr<Proxy>> _proxies;  // by slot; stable addresses
    std::vector<std::uint32_t> _free;
    std::vector<std::uint32_t> _starters;  // slots, kept sorted so steps visit them in one order
    bool _startersSorted = true;
    std::vector<Sweep> _sweep;  // the starters by `minX` as of the last search
    bool _sweepStale = false;   // starters came or went since
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _starterPairs;
    std::size_t _live = 0;
    Host* _host = nullptr;
    BroadphaseGrid _grid;
    std::vector<std::uint32_t> _scratch;
};

}  // namespace Platform::PhysicsDetail
