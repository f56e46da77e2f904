#include "platform/physics/detail/pair_broadphase.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace Platform::PhysicsDetail {

namespace {

Vector3 ToVector(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool BoxesTouch(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return a.m_aabbMin.x() <= b.m_aabbMax.x() && a.m_aabbMax.x() >= b.m_aabbMin.x() &&
           a.m_aabbMin.y() <= b.m_aabbMax.y() && a.m_aabbMax.y() >= b.m_aabbMin.y() &&
           a.m_aabbMin.z() <= b.m_aabbMax.z() && a.m_aabbMax.z() >= b.m_aabbMin.z();
}

// Drops the pairs whose boxes no longer touch.
struct StalePairs final : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return !BoxesTouch(*pair.m_pProxy0, *pair.m_pProxy1);
    }
};

}  // namespace

PairBroadphase::PairBroadphase() : _pairs(std::make_unique<btHashedOverlappingPairCache>()) {
    // Private in the hashed cache, public in its base.
    static_cast<btOverlappingPairCache*>(_pairs.get())->setInternalGhostPairCallback(&_pairCounter);
}

PairBroadphase::~PairBroadphase() = default;

void PairBroadphase::Proxy::NotePartner(btBroadphaseProxy* partner) {
    if (partnersKnown && pairs < partners.size()) {
        partners[pairs] = partner;
    } else {
        partnersKnown = false;
    }
    ++pairs;
}

void PairBroadphase::Proxy::ForgetPartner(btBroadphaseProxy* partner) {
    if (partnersKnown) {
        const auto end = partners.begin() + pairs;
        const auto at = std::find(partners.begin(), end, partner);
        assert(at != end);
        *at = *(end - 1);
    }
    --pairs;
    if (pairs == 0) partnersKnown = true;
}

btBroadphasePair* PairBroadphase::PairCounter::addOverlappingPair(btBroadphaseProxy* proxy0,
                                                                  btBroadphaseProxy* proxy1) {
    static_cast<Proxy*>(proxy0)->NotePartner(proxy1);
    static_cast<Proxy*>(proxy1)->NotePartner(proxy0);
    return nullptr;
}

void* PairBroadphase::PairCounter::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                                         btDispatcher* /*dispatcher*/) {
    static_cast<Proxy*>(proxy0)->ForgetPartner(proxy1);
    static_cast<Proxy*>(proxy1)->ForgetPartner(proxy0);
    return nullptr;
}

// The cache removes a proxy's pairs one by one, through `removeOverlappingPair`.
void PairBroadphase::PairCounter::removeOverlappingPairsContainingProxy(btBroadphaseProxy* /*proxy*/,
                                                                        btDispatcher* /*dispatcher*/) {}

void PairBroadphase::RemovePairsInOrder(btOverlappingPairCache& pairs, btBroadphaseProxy* proxy,
                                        std::span<btBroadphaseProxy* const> partners,
                                        btDispatcher* dispatcher) {
    assert(partners.size() <= KNOWN_PARTNERS);
    std::array<btBroadphaseProxy*, KNOWN_PARTNERS> left{};
    std::size_t count = std::min(partners.size(), left.size());
    std::copy_n(partners.begin(), count, left.begin());
    // The walk meets the proxy's pairs in the order of their places, and none before the place
    // it last removed one from: so the next to go is always the one that sits first now.
    while (count > 0) {
        const btBroadphasePair* base = pairs.getOverlappingPairArrayPtr();
        std::size_t first = 0;
        std::ptrdiff_t firstAt = std::numeric_limits<std::ptrdiff_t>::max();
        for (std::size_t i = 0; i < count; ++i) {
            const btBroadphasePair* pair = pairs.findPair(proxy, left[i]);
            assert(pair != nullptr);
            if (pair != nullptr && pair - base < firstAt) {
                firstAt = pair - base;
                first = i;
            }
        }
        pairs.removeOverlappingPair(proxy, left[first], dispatcher);
        left[first] = left[--count];
    }
}

btBroadphaseProxy* PairBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                               int /*shapeType*/, void* userPtr, int collisionFilterGroup,
                                               int collisionFilterMask, btDispatcher* /*dispatcher*/) {
    std::uint32_t slot = 0;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_proxies.size());
        _proxies.push_back(std::make_unique<Proxy>());
        // Lists of proxies sized for all of them: destroying proxies and searching pairs then
        // never allocates.
        const std::size_t room = _proxies.capacity();
        if (_free.capacity() < room) {
            _free.reserve(room);
            _starters.reserve(room);
            _scratch.reserve(room);
            _sweep.reserve(room);
            _starterPairs.reserve(2 * room);  // bodies touching a few others each
        }
        _grid.Reserve(_proxies.size());
    }
    Proxy& proxy = *_proxies[slot];
    proxy.m_clientObject = userPtr;
    proxy.m_collisionFilterGroup = collisionFilterGroup;
    proxy.m_collisionFilterMask = collisionFilterMask;
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.m_uniqueId = static_cast<int>(slot) + 1;  // the pair cache's key; unique among live proxies
    proxy.slot = slot;
    proxy.starter = (collisionFilterGroup & btBroadphaseProxy::DefaultFilter) != 0;
    proxy.alive = true;
    proxy.filed = !proxy.starter;
    if (proxy.starter) {
        _startersSorted = _startersSorted && (_starters.empty() || _starters.back() < slot);
        _starters.push_back(slot);
        _sweepStale = true;
    } else {
        _grid.Set(slot, PASSIVE_LAYER, ToVector(aabbMin), ToVector(aabbMax), slot);
    }
    ++_live;
    return &proxy;
}

void PairBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) {
    Proxy& proxy = At(handle);
    if (!proxy.alive) return;
    if (proxy.pairs != 0 && proxy.partnersKnown) {
        RemovePairsInOrder(*_pairs, &proxy, std::span(proxy.partners).first(proxy.pairs), dispatcher);
    } else if (proxy.pairs != 0) {
        _pairs->removeOverlappingPairsContainingProxy(&proxy, dispatcher);
    }
    assert(proxy.pairs == 0);
    if (proxy.filed) _grid.Remove(proxy.slot);
    proxy.filed = false;
    if (proxy.starter) {
        _starters.erase(std::find(_starters.begin(), _starters.end(), proxy.slot));
        _sweepStale = true;
    }
    proxy.swept = false;
    proxy.alive = false;
    proxy.m_clientObject = nullptr;
    _free.push_back(proxy.slot);
    --_live;
}

void PairBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* /*dispatcher*/) {
    Proxy& proxy = At(handle);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    if (proxy.starter) return;  // swept from its box at the next search
    if (_host != nullptr) {
        // The host files it by this box from now on.
        if (proxy.filed) _grid.Remove(proxy.slot);
        proxy.filed = false;
        return;
    }
    _grid.Set(proxy.slot, PASSIVE_LAYER, ToVector(aabbMin), ToVector(aabbMax), proxy.slot);
}

void PairBroadphase::GatherFromHost(const btVector3& aabbMin, const btVector3& aabbMax,
                                    const btBroadphaseProxy* starter) {
    if (_host == nullptr) return;
    const std::size_t from = _scratch.size();
    _host->GatherPassive(aabbMin, aabbMax, starter, _scratch);
    // Those still filed here were found in the grid already.
    const auto kept = std::remove_if(_scratch.begin() + static_cast<std::ptrdiff_t>(from), _scratch.end(),
                                     [this](std::uint32_t slot) {
                                         const Proxy& proxy = *_proxies[slot];
                                         return !proxy.alive || proxy.filed || proxy.starter;
                                     });
    _scratch.erase(kept, _scratch.end());
}

void PairBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

// Bullet's own ray and box queries are not used by the module; they are answered from the box
// around the ray (the callbacks test exactly).
void PairBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                             btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                             const btVector3& aabbMax) {
    btVector3 lo = rayFrom;
    btVector3 hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    aabbTest(lo + aabbMin, hi + aabbMax, rayCallback);
}

void PairBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                              btBroadphaseAabbCallback& callback) {
    _scratch.clear();
    _grid.Query(ToVector(aabbMin), ToVector(aabbMax), ~0u,
                [this](std::uint32_t slot, std::uint64_t) { _scratch.push_back(slot); });
    GatherFromHost(aabbMin, aabbMax, nullptr);
    btBroadphaseProxy box;
    box.m_aabbMin = aabbMin;
    box.m_aabbMax = aabbMax;
    for (std::uint32_t slot : _starters) {
        if (BoxesTouch(box, *_proxies[slot])) _scratch.push_back(slot);
    }
    std::sort(_scratch.begin(), _scratch.end());
    for (std::uint32_t slot : _scratch) callback.process(_proxies[slot].get());
}

void PairBroadphase::PairStarters() {
    if (_sweepStale) {
        // Keep the order of those still there (bodies come and go by the few per step), add the
        // new ones at the end for the sort to put in place.
        const auto gone = std::remove_if(_sweep.begin(), _sweep.end(),
                                         [this](const Sweep& entry) { return !_proxies[entry.slot]->swept; });
        _sweep.erase(gone, _sweep.end());
        for (std::uint32_t slot : _starters) {
            Proxy& proxy = *_proxies[slot];
            if (proxy.swept) continue;
            proxy.swept = true;
            _sweep.push_back({0.0f, 0.0f, slot});
        }
        _sweepStale = false;
    }
    for (Sweep& entry : _sweep) {
        const Proxy& proxy = *_proxies[entry.slot];
        // A box without a number touches nothing: it goes to the end, out of every other's way.
        const float minX = proxy.m_aabbMin.x();
        entry.minX = std::isnan(minX) ? std::numeric_limits<float>::infinity() : minX;
        entry.maxX = proxy.m_aabbMax.x();
    }
    // Bodies move a little per step: the order of the last search is nearly right already.
    for (std::size_t i = 1; i < _sweep.size(); ++i) {
        const Sweep entry = _sweep[i];
        std::size_t j = i;
        for (; j > 0 && _sweep[j - 1].minX > entry.minX; --j) _sweep[j] = _sweep[j - 1];
        _sweep[j] = entry;
    }
    _starterPairs.clear();
    for (std::size_t i = 0; i < _sweep.size(); ++i) {
        const Sweep& a = _sweep[i];
        for (std::size_t j = i + 1; j < _sweep.size() && _sweep[j].minX <= a.maxX; ++j) {
            const Sweep& b = _sweep[j];
            if (BoxesTouch(*_proxies[a.slot], *_proxies[b.slot])) {
                _starterPairs.emplace_back(std::min(a.slot, b.slot), std::max(a.slot, b.slot));
            }
        }
    }
    std::sort(_starterPairs.begin(), _starterPairs.end());
}

void PairBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    StalePairs stale;
    _pairs->processAllOverlappingPairs(&stale, dispatcher);

    if (!_startersSorted) {
        std::sort(_starters.begin(), _starters.end());
        _startersSorted = true;
    }
    PairStarters();
    auto starterPair = _starterPairs.begin();
    for (std::uint32_t slot : _starters) {
        Proxy& proxy = *_proxies[slot];
        _scratch.clear();
        // Two starters pair once: the lower slot's search adds the pair.
        for (; starterPair != _starterPairs.end() && starterPair->first == slot; ++starterPair) {
            _scratch.push_back(starterPair->second);
        }
        _grid.Query(ToVector(proxy.m_aabbMin), ToVector(proxy.m_aabbMax), ~0u,
                    [&](std::uint32_t other, std::uint64_t) { _scratch.push_back(other); });
        GatherFromHost(proxy.m_aabbMin, proxy.m_aabbMax, &proxy);
        std::sort(_scratch.begin(), _scratch.end());
        for (std::uint32_t other : _scratch) {
            Proxy& partner = *_proxies[other];
            // The grid pads its boxes: only pairs whose own boxes touch are added, so that the
            // next step does not drop them again at once.
            if (BoxesTouch(proxy, partner)) _pairs->addOverlappingPair(&proxy, &partner);
        }
    }
    if (_host != nullptr) _host->PairsFound(*_pairs);
}

void PairBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    for (const auto& proxy : _proxies) {
        if (!proxy->alive) continue;
        if (!any) {
            aabbMin = proxy->m_aabbMin;
            aabbMax = proxy->m_aabbMax;
            any = true;
            continue;
        }
        aabbMin.setMin(proxy->m_aabbMin);
        aabbMax.setMax(proxy->m_aabbMax);
    }
    if (!any) {
        aabbMin.setValue(0.0f, 0.0f, 0.0f);
        aabbMax.setValue(0.0f, 0.0f, 0.0f);
    }
}

}  // namespace Platform::PhysicsDetail
