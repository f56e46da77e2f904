#include "platform/physics/detail/pair_broadphase.hpp"

#include <algorithm>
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

PairBroadphase::PairBroadphase() : pairs_(std::make_unique<btHashedOverlappingPairCache>()) {}

PairBroadphase::~PairBroadphase() = default;

btBroadphaseProxy* PairBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                               int /*shapeType*/, void* userPtr, int collisionFilterGroup,
                                               int collisionFilterMask, btDispatcher* /*dispatcher*/) {
    std::uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(proxies_.size());
        proxies_.push_back(std::make_unique<Proxy>());
        // Lists of proxies sized for all of them: destroying proxies and searching pairs then
        // never allocates.
        const std::size_t room = proxies_.capacity();
        if (free_.capacity() < room) {
            free_.reserve(room);
            starters_.reserve(room);
            scratch_.reserve(room);
            sweep_.reserve(room);
            starterPairs_.reserve(2 * room);  // bodies touching a few others each
        }
        grid_.Reserve(proxies_.size());
    }
    Proxy& proxy = *proxies_[slot];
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
        startersSorted_ = startersSorted_ && (starters_.empty() || starters_.back() < slot);
        starters_.push_back(slot);
        sweepStale_ = true;
    } else {
        grid_.Set(slot, kPassiveLayer, ToVector(aabbMin), ToVector(aabbMax), slot);
    }
    ++live_;
    return &proxy;
}

void PairBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) {
    Proxy& proxy = At(handle);
    if (!proxy.alive) return;
    pairs_->removeOverlappingPairsContainingProxy(&proxy, dispatcher);
    if (proxy.filed) grid_.Remove(proxy.slot);
    proxy.filed = false;
    if (proxy.starter) {
        starters_.erase(std::find(starters_.begin(), starters_.end(), proxy.slot));
        sweepStale_ = true;
    }
    proxy.swept = false;
    proxy.alive = false;
    proxy.m_clientObject = nullptr;
    free_.push_back(proxy.slot);
    --live_;
}

void PairBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* /*dispatcher*/) {
    Proxy& proxy = At(handle);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    if (proxy.starter) return;  // swept from its box at the next search
    if (host_ != nullptr) {
        // The host files it by this box from now on.
        if (proxy.filed) grid_.Remove(proxy.slot);
        proxy.filed = false;
        return;
    }
    grid_.Set(proxy.slot, kPassiveLayer, ToVector(aabbMin), ToVector(aabbMax), proxy.slot);
}

void PairBroadphase::GatherFromHost(const btVector3& aabbMin, const btVector3& aabbMax,
                                    const btBroadphaseProxy* starter) {
    if (host_ == nullptr) return;
    const std::size_t from = scratch_.size();
    host_->GatherPassive(aabbMin, aabbMax, starter, scratch_);
    // Those still filed here were found in the grid already.
    const auto kept = std::remove_if(scratch_.begin() + static_cast<std::ptrdiff_t>(from), scratch_.end(),
                                     [this](std::uint32_t slot) {
                                         const Proxy& proxy = *proxies_[slot];
                                         return !proxy.alive || proxy.filed || proxy.starter;
                                     });
    scratch_.erase(kept, scratch_.end());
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
    scratch_.clear();
    grid_.Query(ToVector(aabbMin), ToVector(aabbMax), ~0u,
                [this](std::uint32_t slot, std::uint64_t) { scratch_.push_back(slot); });
    GatherFromHost(aabbMin, aabbMax, nullptr);
    btBroadphaseProxy box;
    box.m_aabbMin = aabbMin;
    box.m_aabbMax = aabbMax;
    for (std::uint32_t slot : starters_) {
        if (BoxesTouch(box, *proxies_[slot])) scratch_.push_back(slot);
    }
    std::sort(scratch_.begin(), scratch_.end());
    for (std::uint32_t slot : scratch_) callback.process(proxies_[slot].get());
}

void PairBroadphase::PairStarters() {
    if (sweepStale_) {
        // Keep the order of those still there (bodies come and go by the few per step), add the
        // new ones at the end for the sort to put in place.
        const auto gone = std::remove_if(sweep_.begin(), sweep_.end(),
                                         [this](const Sweep& entry) { return !proxies_[entry.slot]->swept; });
        sweep_.erase(gone, sweep_.end());
        for (std::uint32_t slot : starters_) {
            Proxy& proxy = *proxies_[slot];
            if (proxy.swept) continue;
            proxy.swept = true;
            sweep_.push_back({0.0f, 0.0f, slot});
        }
        sweepStale_ = false;
    }
    for (Sweep& entry : sweep_) {
        const Proxy& proxy = *proxies_[entry.slot];
        // A box without a number touches nothing: it goes to the end, out of every other's way.
        const float minX = proxy.m_aabbMin.x();
        entry.minX = std::isnan(minX) ? std::numeric_limits<float>::infinity() : minX;
        entry.maxX = proxy.m_aabbMax.x();
    }
    // Bodies move a little per step: the order of the last search is nearly right already.
    for (std::size_t i = 1; i < sweep_.size(); ++i) {
        const Sweep entry = sweep_[i];
        std::size_t j = i;
        for (; j > 0 && sweep_[j - 1].minX > entry.minX; --j) sweep_[j] = sweep_[j - 1];
        sweep_[j] = entry;
    }
    starterPairs_.clear();
    for (std::size_t i = 0; i < sweep_.size(); ++i) {
        const Sweep& a = sweep_[i];
        for (std::size_t j = i + 1; j < sweep_.size() && sweep_[j].minX <= a.maxX; ++j) {
            const Sweep& b = sweep_[j];
            if (BoxesTouch(*proxies_[a.slot], *proxies_[b.slot])) {
                starterPairs_.emplace_back(std::min(a.slot, b.slot), std::max(a.slot, b.slot));
            }
        }
    }
    std::sort(starterPairs_.begin(), starterPairs_.end());
}

void PairBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    StalePairs stale;
    pairs_->processAllOverlappingPairs(&stale, dispatcher);

    if (!startersSorted_) {
        std::sort(starters_.begin(), starters_.end());
        startersSorted_ = true;
    }
    PairStarters();
    auto starterPair = starterPairs_.begin();
    for (std::uint32_t slot : starters_) {
        Proxy& proxy = *proxies_[slot];
        scratch_.clear();
        // Two starters pair once: the lower slot's search adds the pair.
        for (; starterPair != starterPairs_.end() && starterPair->first == slot; ++starterPair) {
            scratch_.push_back(starterPair->second);
        }
        grid_.Query(ToVector(proxy.m_aabbMin), ToVector(proxy.m_aabbMax), ~0u,
                    [&](std::uint32_t other, std::uint64_t) { scratch_.push_back(other); });
        GatherFromHost(proxy.m_aabbMin, proxy.m_aabbMax, &proxy);
        std::sort(scratch_.begin(), scratch_.end());
        for (std::uint32_t other : scratch_) {
            Proxy& partner = *proxies_[other];
            // The grid pads its boxes: only pairs whose own boxes touch are added, so that the
            // next step does not drop them again at once.
            if (BoxesTouch(proxy, partner)) pairs_->addOverlappingPair(&proxy, &partner);
        }
    }
    if (host_ != nullptr) host_->PairsFound(*pairs_);
}

void PairBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    for (const auto& proxy : proxies_) {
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
