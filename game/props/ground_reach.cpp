#include "game/props/ground_reach.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.hpp"

namespace Game {

using namespace Platform;

namespace {
// Walls stand on the floor; the rays run just above it, under nothing a look could lie on.
constexpr float ABOVE_GROUND = 0.1f;
constexpr int DIRECTIONS = 8;
}  // namespace

float GroundReach(const Vector3& point, float wanted, LayerMask walls) {
    if (!(wanted > 0.0f)) return 0.0f;
    if (walls.value == 0) return wanted;
    const Vector3 origin = point + Math::UP * ABOVE_GROUND;
    if (!Physics::CheckSphere(origin, wanted, walls, QueryTriggerInteraction::Ignore)) return wanted;
    float reach = wanted;
    for (int i = 0; i < DIRECTIONS; ++i) {
        const float angle = static_cast<float>(i) * (2.0f * Math::PI / static_cast<float>(DIRECTIONS));
        RaycastHit hit;
        if (Physics::Raycast(origin, {std::cos(angle), 0.0f, std::sin(angle)}, hit, reach, walls,
                             QueryTriggerInteraction::Ignore)) {
            reach = std::min(reach, hit.distance);
        }
    }
    return reach;
}

}  // namespace Game
