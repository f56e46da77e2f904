#pragma once
// The shared target search and two helpers for flat (ground-plane) vectors.
//
// `GetClosestValidTarget` picks, among the `Damageable` objects whose colliders on `targetLayer`
// touch the sphere of radius `maxRange` around the origin, the one nearest to the origin's
// facing inside the cone of full angle `maxAngle` (degrees), and not hidden behind geometry on
// the "Default" layer. What callers may rely on:
// - The winner has the smallest flat angle to the origin's flat forward, strictly below half the
//   cone (a full 360 cone still refuses a target exactly behind). Among exactly equal angles the
//   collider the overlap query reports first wins (the physics query order is deterministic).
// - A candidate straight above or below the origin has a zero flat direction and counts as
//   angle 0.
// - Line of sight is always tested, whatever `requireLOS` says: a ray from the origin along the
//   flat direction, as long as the 3D distance, against "Default" only. A blocked candidate is
//   skipped and the search falls back to the next best one.
// - Health is not looked at: a dead actor whose collider is still there is found. A
//   `Damageable` with several colliders on the layers is examined once per collider. Only a
//   `Damageable` on the collider's own object counts.
// - A steady caller allocates nothing.

#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {
class GameObject;
}

namespace Game {

class Damageable;

class FCMathf {
public:
    static Platform::Ref<Damageable> GetClosestValidTarget(const Platform::GameObject& origin, float maxRange,
                                                           float maxAngle, Platform::LayerMask targetLayer,
                                                           bool requireLOS);

    // (to.x - from.x, 0, to.z - from.z): not normalised, its length is the horizontal distance.
    static Platform::Vector3 GetFlatDirection(const Platform::Vector3& from, const Platform::Vector3& to) {
        return {to.x - from.x, 0.0f, to.z - from.z};
    }
    static Platform::Vector3 ConvertToFlatVector(const Platform::Vector3& pos) {
        return {pos.x, 0.0f, pos.z};
    }
};

}  // namespace Game
