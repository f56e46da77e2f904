#pragma once
// How far a look lying flat on the ground (a paint splat, a vomit pool) may spread from where it
// lands before a wall stops it: flat looks are drawn on the floor as discs, and a disc wider
// than the room would carry on under the wall and show on its far side.

#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"

namespace Game {

// The radius, at most `wanted`, that a disc on the ground at `point` may have without reaching
// into a collider of `walls`: rays a little above the ground in eight directions, the nearest
// hit bounds it. `wanted` itself when `walls` is empty or nothing is that close (one sphere test
// for the usual case); 0 for a `wanted` of 0 or less. Allocates nothing.
float GroundReach(const Platform::Vector3& point, float wanted, Platform::LayerMask walls);

}  // namespace Game
