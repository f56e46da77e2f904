#pragma once
// Reusable result lists for the sphere overlaps of the game's hot paths (explosions, pools).
//
// A scratch borrows one list for its lifetime; the lists are kept between uses, so a steady game
// allocates nothing. A scratch made while another is alive (damage runs game code, which may
// query again) borrows the next list, so results being walked are never overwritten.
// Main thread only.

#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/physics/physics_types.hpp"

namespace Platform {
class Collider;
}

namespace Game {

class OverlapScratch {
public:
    OverlapScratch();
    ~OverlapScratch();
    OverlapScratch(const OverlapScratch&) = delete;
    OverlapScratch& operator=(const OverlapScratch&) = delete;

    // Every collider touching the sphere (the physics query's order), valid until the next
    // query on this scratch or its end.
    std::span<Platform::Collider* const> Sphere(
        const Platform::Vector3& center, float radius, Platform::LayerMask mask,
        Platform::QueryTriggerInteraction triggers = Platform::QueryTriggerInteraction::UseGlobal);

private:
    std::vector<Platform::Collider*>& _list;
};

}  // namespace Game
