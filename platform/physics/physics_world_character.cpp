// PhysicsWorld: the character mover's collide-and-slide.
//
// A move gathers its obstacles once (one broadphase query around the capsule, grown by the
// motion and the step offset), pushes the capsule out of anything it starts inside, then runs
// the up, side and down passes of `MoveCharacter`.
//
// Sweeps use conservative advancement on exact core distances. The distance between a convex
// obstacle and a capsule moving along a straight line is a convex function of time, so the
// tangent at any time bounds it from below: the capsule advances by the gap over the rate the
// distance falls at (never past the first contact, and in a step or two), and an obstacle the
// capsule is not moving toward can no longer block this sweep. That is what lets a capsule
// slide along the floor it stands on, a wall it touches or a neighbour in a crowd without
// special cases.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "platform/physics/detail/world_impl.hpp"

namespace Platform {

using namespace PhysicsDetail;

namespace {

constexpr int MAX_SLIDES = 4;
constexpr int MAX_RECOVER_ROUNDS = 4;
constexpr int MAX_ADVANCE_STEPS = 32;
constexpr float CONTACT_TOLERANCE = 1e-4f;
constexpr float CORE_CONTACT = 1e-6f;
// How far beyond the move's own reach obstacles are gathered, for the pushes out of overlaps.
constexpr float RECOVER_ROOM = 0.05f;

enum class Pass { Up, Side, Down };

struct SweepResult {
    bool hit = false;
    float fraction = 1.0f;
    Vector3 normal{0.0f, 0.0f, 0.0f};
};

void Translate(Core& capsule, const Vector3& delta) {
    capsule.a += delta;
    capsule.b += delta;
}

bool UprightSegment(const Core& core) { return core.kind == CoreKind::Segment && Upright(core.a, core.b); }

// The core closest points of the capsule and an obstacle as a move uses them: their distance
// and the offset from the obstacle's point to the capsule's.
struct Separation {
    float distance = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The closed forms that `CoreDistance` takes for an upright capsule core standing at (x, z)
// over the heights [low, high] and an upright segment or an aligned box, on what the obstacle
// keeps for them. Moving an upright core keeps it upright (both ends move by the same float
// additions), so a sweep can use them at every step.
[[gnu::always_inline]] inline Separation Of(const ClosestPoints& cp) {
    const Vector3 offset = cp.onFirst - cp.onSecond;
    return {cp.distance, offset.x, offset.y, offset.z};
}

[[gnu::always_inline]] inline Separation ToUprightSegment(float x, float z, float low, float high,
                                                          const Obstacle& obstacle) {
    return Of(UprightSegments(x, z, low, high, obstacle.lo.x, obstacle.lo.z, obstacle.lo.y, obstacle.hi.y));
}

[[gnu::always_inline]] inline Separation ToAlignedBox(float x, float z, float low, float high,
                                                      const Obstacle& obstacle) {
    return Of(UprightSegmentAlignedBox(x, z, low, high, obstacle.lo, obstacle.hi));
}

// Anything else: the capsule's core with its segment at [a, b].
Separation ToCore(const Core& capsule, const Vector3& a, const Vector3& b, const Obstacle& obstacle) {
    Core moved = capsule;
    moved.a = a;
    moved.b = b;
    return Of(CoreDistance(moved, *obstacle.core));
}

// `Bounds::Intersects`, written out on floats with `std::abs` (which compiles without
// branches): a move runs it for every obstacle of every sweep.
bool Intersect(const Bounds& x, const Bounds& y) {
    return std::abs(x.center.x - y.center.x) <= x.extents.x + y.extents.x &&
           std::abs(x.center.y - y.center.y) <= x.extents.y + y.extents.y &&
           std::abs(x.center.z - y.center.z) <= x.extents.z + y.extents.z;
}

// Rising hits are Above and falling ones Below; sideways, walkable ground counts as Below, a
// surface facing down as Above and everything else (walls, steep slopes) as Sides.
CollisionFlags Classify(const Vector3& normal, Pass pass, float walkable) {
    if (pass == Pass::Up) return CollisionFlags::Above;
    if (pass == Pass::Down) return CollisionFlags::Below;
    if (normal.y >= walkable && normal.y > 0.01f) return CollisionFlags::Below;
    if (normal.y < -0.01f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

// Obstacles that an upright capsule provably cannot meet along `motion` from where it is,
// told without measuring them: the first measurement would find the distance not falling.
struct QuickRejects {
    // Straight up or down: an upright capsule keeps its distance to a neighbour whose height
    // range it shares (their closest points stay level) until the ranges part, and then only
    // moves away: such a neighbour cannot block a step up or down. Nor can an aligned box that
    // it is not wholly below (rising) or above (falling).
    bool vertical = false;
    bool rising = false;
    // Level: over or under an aligned box whose footprint holds its axis, an upright capsule's
    // closest points are straight above one another, so the distance does not fall at first
    // (the ground it walks on).
    bool level = false;
    float low = 0.0f;  // the capsule's core heights
    float high = 0.0f;
    float x = 0.0f;  // where its axis stands
    float z = 0.0f;

    QuickRejects(const Core& capsule, const Vector3& motion, bool upright) {
        vertical = upright && motion.x == 0.0f && motion.z == 0.0f;
        rising = motion.y > 0.0f;
        level = upright && motion.y == 0.0f;
        low = std::min(capsule.a.y, capsule.b.y);
        high = std::max(capsule.a.y, capsule.b.y);
        x = capsule.a.x;
        z = capsule.a.z;
    }

    bool Reject(const Obstacle& obstacle) const {
        switch (obstacle.shape) {
            case Obstacle::Shape::UprightSegment:
                return vertical && (rising ? obstacle.lo.y <= high : obstacle.hi.y >= low);
            case Obstacle::Shape::AlignedBox:
                if (vertical) return rising ? !(high < obstacle.lo.y) : !(obstacle.hi.y < low);
                return level && obstacle.lo.x <= x && x <= obstacle.hi.x && obstacle.lo.z <= z &&
                       z <= obstacle.hi.z;
            case Obstacle::Shape::Other:
                break;
        }
        return false;
    }
};

// The box a sweep covers and the plane behind it. Obstacles outside the box cannot be met; one
// wholly behind the capsule along the motion only falls further behind, as the distance
// between them cannot shrink (in a crowd, half the neighbours).
struct SweepCull {
    float centerX, centerY, centerZ;  // the swept box
    float extentX, extentY, extentZ;
    float headingX, headingY, headingZ;
    float spreadX, spreadY, spreadZ;  // |heading|
    float rear;

    // What `Bounds::FromMinMax`, `ShapeBounds` and the vector operations compute, per axis.
    void Prepare(const Core& capsule, const Vector3& motion, float length, float skin) {
        const Bounds from = ShapeBounds(capsule);
        const float margin = skin + CONTACT_TOLERANCE;
        const auto axis = [&](float fromCenter, float fromExtent, float move, float& center, float& extent,
                              float& heading, float& spread) {
            const float lo = fromCenter - fromExtent;
            const float hi = fromCenter + fromExtent;
            const float sweptLo = std::min(lo, lo + move) - margin;
            const float sweptHi = std::max(hi, hi + move) + margin;
            center = (sweptLo + sweptHi) * 0.5f;
            extent = (sweptHi - sweptLo) * 0.5f;
            heading = move / length;
            spread = std::abs(heading);
        };
        axis(from.center.x, from.extents.x, motion.x, centerX, extentX, headingX, spreadX);
        axis(from.center.y, from.extents.y, motion.y, centerY, extentY, headingY, spreadY);
        axis(from.center.z, from.extents.z, motion.z, centerZ, extentZ, headingZ, spreadZ);
        rear = (from.center.x * headingX + from.center.y * headingY + from.center.z * headingZ) -
               (from.extents.x * spreadX + from.extents.y * spreadY + from.extents.z * spreadZ);
    }

    // `Bounds::Intersects` and the rear test, written out on floats.
    bool MayMeet(const Bounds& bounds) const {
        const Vector3& c = bounds.center;
        const Vector3& e = bounds.extents;
        if (!(std::abs(centerX - c.x) <= extentX + e.x)) return false;
        if (!(std::abs(centerY - c.y) <= extentY + e.y)) return false;
        if (!(std::abs(centerZ - c.z) <= extentZ + e.z)) return false;
        const float front = (c.x * headingX + c.y * headingY + c.z * headingZ) +
                            (e.x * spreadX + e.y * spreadY + e.z * spreadZ);
        return !(front < rear);
    }
};

// Conservative advancement of the capsule along `motion` toward one obstacle, which
// `measure(t)` measures with the capsule moved by motion * t. Keeps in `best` the earlier of
// its stop and this obstacle's.
template <class Measure>
[[gnu::always_inline]] inline void Advance(const Measure& measure, const Vector3& motion, float length,
                                           float radius, float otherRadius, float skin, SweepResult& best) {
    float t = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    bool blocked = false;
    bool decided = false;
    for (int step = 0; step < MAX_ADVANCE_STEPS && !decided; ++step) {
        const Separation s = measure(t);
        if (s.distance <= CORE_CONTACT) {
            // Cores already cross (recovery could not separate them): no way out can be told,
            // so this obstacle does not hold the capsule.
            decided = true;
            break;
        }
        nx = s.x / s.distance;
        ny = s.y / s.distance;
        nz = s.z / s.distance;
        const float gap = s.distance - radius - otherRadius - skin;
        // How fast the distance changes along the motion here. The distance is convex in the
        // time, so it never falls faster than that later on: the capsule cannot meet the
        // obstacle before the gap runs out at this rate, and never meets it when the distance
        // is not falling now.
        const float rate = motion.x * nx + motion.y * ny + motion.z * nz;
        if (gap <= CONTACT_TOLERANCE) {
            blocked = rate < -1e-6f * length;
            decided = true;
            break;
        }
        if (rate >= -1e-6f * length) {
            decided = true;
            break;
        }
        t += gap / -rate;
        if (t >= best.fraction) {
            decided = true;
            break;
        }
    }
    // Out of steps while still closing in: stop where it is safe.
    if (!decided) blocked = motion.x * nx + motion.y * ny + motion.z * nz < 0.0f;
    if (blocked && t < best.fraction) best = {true, t, {nx, ny, nz}};
}

// The earliest point along `motion` at which the capsule comes within `skin` of an obstacle
// it is moving toward. Obstacles are visited in creation order; a tie keeps the older one.
SweepResult Sweep(const Core& capsule, const Vector3& motion, float skin,
                  std::span<const Obstacle> obstacles) {
    SweepResult best;
    const float length = glm::length(motion);
    if (!(length > 0.0f)) return best;
    const bool upright = UprightSegment(capsule);
    const QuickRejects quick(capsule, motion, upright);
    // Set up for the first obstacle that needs it: straight up, a crowd usually has none.
    SweepCull cull;
    bool prepared = false;
    const float radius = capsule.radius;
    for (const Obstacle& obstacle : obstacles) {
        if (quick.Reject(obstacle)) continue;
        if (!prepared) {
            cull.Prepare(capsule, motion, length, skin);
            prepared = true;
        }
        if (!cull.MayMeet(obstacle.bounds)) continue;
        // The upright capsule moved by motion * t, measured by a closed form.
        const auto movedUpright = [&](float t, auto&& to) {
            const float dy = motion.y * t;
            const float ay = capsule.a.y + dy;
            const float by = capsule.b.y + dy;
            return to(capsule.a.x + motion.x * t, capsule.a.z + motion.z * t, std::min(ay, by),
                      std::max(ay, by), obstacle);
        };
        if (upright && obstacle.shape == Obstacle::Shape::UprightSegment) {
            Advance([&](float t) { return movedUpright(t, ToUprightSegment); }, motion, length, radius,
                    obstacle.radius, skin, best);
        } else if (upright && obstacle.shape == Obstacle::Shape::AlignedBox) {
            Advance([&](float t) { return movedUpright(t, ToAlignedBox); }, motion, length, radius,
                    obstacle.radius, skin, best);
        } else {
            Advance(
                [&](float t) {
                    const Vector3 delta = motion * t;
                    return ToCore(capsule, capsule.a + delta, capsule.b + delta, obstacle);
                },
                motion, length, radius, obstacle.radius, skin, best);
        }
        // Nothing is met before the start: no later obstacle can take its place (in a crowd
        // pushing together, most sweeps end here).
        if (best.fraction == 0.0f) break;
    }
    return best;
}

// Where to push a capsule whose core crosses an obstacle's core: out through the nearest face
// of a box, otherwise sideways away from the obstacle's centre.
Vector3 DeepPush(const Core& capsule, const Core& other) {
    if (other.kind == CoreKind::Box) {
        const Quaternion inverse = glm::inverse(other.rotation);
        const Vector3 a = inverse * (capsule.a - other.a);
        const Vector3 b = inverse * (capsule.b - other.a);
        float best = std::numeric_limits<float>::max();
        Vector3 push{0.0f, 0.0f, 0.0f};
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                const float lowest = std::min(sign * a[axis], sign * b[axis]);
                const float distance = other.half[axis] + capsule.radius - lowest;
                if (distance < best) {
                    best = distance;
                    Vector3 local{0.0f, 0.0f, 0.0f};
                    local[axis] = sign;
                    push = other.rotation * local * (distance + CONTACT_TOLERANCE);
                }
            }
        }
        return push;
    }
    const Vector3 capsuleCenter = (capsule.a + capsule.b) * 0.5f;
    const Vector3 otherCenter = (other.a + other.b) * 0.5f;
    Vector3 away = Math::Flat(capsuleCenter - otherCenter);
    const float len = glm::length(away);
    away = len > 1e-6f ? away / len : Math::RIGHT;
    return away * (capsule.radius + other.radius + CONTACT_TOLERANCE);
}

void Recover(Core& capsule, std::span<const Obstacle> obstacles) {
    const bool upright = UprightSegment(capsule);
    for (int round = 0; round < MAX_RECOVER_ROUNDS; ++round) {
        bool pushed = false;
        const Bounds around = ShapeBounds(capsule);
        for (const Obstacle& obstacle : obstacles) {
            if (!Intersect(around, obstacle.bounds)) continue;
            const float low = std::min(capsule.a.y, capsule.b.y);
            const float high = std::max(capsule.a.y, capsule.b.y);
            Separation s;
            if (upright && obstacle.shape == Obstacle::Shape::UprightSegment) {
                s = ToUprightSegment(capsule.a.x, capsule.a.z, low, high, obstacle);
            } else if (upright && obstacle.shape == Obstacle::Shape::AlignedBox) {
                s = ToAlignedBox(capsule.a.x, capsule.a.z, low, high, obstacle);
            } else {
                s = ToCore(capsule, capsule.a, capsule.b, obstacle);
            }
            const float depth = capsule.radius + obstacle.radius - s.distance;
            if (depth <= CONTACT_TOLERANCE) continue;
            if (s.distance > CORE_CONTACT) {
                Translate(capsule, Vector3(s.x, s.y, s.z) / s.distance * depth);
            } else {
                Translate(capsule, DeepPush(capsule, *obstacle.core));
            }
            pushed = true;
        }
        if (!pushed) break;
    }
}

struct SlideResult {
    Vector3 moved{0.0f, 0.0f, 0.0f};
    bool hit = false;
    bool steep = false;  // met a surface too steep to walk
};

// Moves the capsule along `motion` with up to MAX_SLIDES slides. `walkable` is the cosine of
// the slope limit.
SlideResult SlideMove(Core& capsule, Vector3 motion, Pass pass, const CharacterParams& params, float walkable,
                      std::span<const Obstacle> obstacles, bool report, CollisionFlags& flags) {
    SlideResult result;
    const Vector3 start = capsule.a;
    Vector3 previousNormal{0.0f, 0.0f, 0.0f};
    bool hasPrevious = false;
    for (int slide = 0; slide < MAX_SLIDES; ++slide) {
        if (glm::dot(motion, motion) < 1e-14f) break;
        const SweepResult sweep = Sweep(capsule, motion, params.skinWidth, obstacles);
        Translate(capsule, motion * sweep.fraction);
        if (!sweep.hit) break;
        result.hit = true;
        if (report) flags |= Classify(sweep.normal, pass, walkable);
        if (pass == Pass::Up) break;
        Vector3 normal = sweep.normal;
        const bool canWalk = normal.y >= walkable;
        if (!canWalk) result.steep = true;
        if (pass == Pass::Down && canWalk) break;  // landed
        if (pass == Pass::Side && !canWalk) {
            // Too steep to climb: treat it as an upright wall.
            normal.y = 0.0f;
            const float len = glm::length(normal);
            if (len < 1e-6f) break;
            normal /= len;
        }
        const Vector3 rest = motion * (1.0f - sweep.fraction);
        Vector3 next = rest - normal * glm::dot(rest, normal);
        if (hasPrevious && glm::dot(next, previousNormal) < 0.0f) {
            // Sliding off this surface runs back into the previous one: follow their crease.
            Vector3 crease = glm::cross(previousNormal, normal);
            const float len = glm::length(crease);
            if (len < 1e-6f) break;
            crease /= len;
            next = crease * glm::dot(rest, crease);
        }
        previousNormal = normal;
        hasPrevious = true;
        motion = next;
    }
    result.moved = capsule.a - start;
    return result;
}

}  // namespace

CharacterMoveResult PhysicsWorld::Impl::Move(ColliderRecord& c, std::uint32_t index, const Vector3& motion) {
    CharacterMoveResult result;
    result.position = c.pose.position;
    if (!c.enabled || !c.inBroadphase) return result;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) return result;
    const CharacterParams& params = c.character;

    // Obstacles: every solid collider and character the capsule could reach during this move.
    // The step offset only lifts it, so only the height needs that much room; across, the
    // motion, the skin and room for the small pushes out of overlaps are enough. In a crowd
    // that keeps the neighbours one row further out off the list.
    const Bounds start = ShapeBounds(c.core);
    const float travel = glm::length(motion) + params.skinWidth;
    const float across = travel + RECOVER_ROOM;
    const float height = travel + params.stepOffset + RECOVER_ROOM;
    const Vector3 reach{across, height, across};
    GatherAabb(start.min() - reach, start.max() + reach, moveCandidates,
               ~ignored[static_cast<std::size_t>(c.layer)]);
    obstacles.clear();
    for (const Candidate& candidate : moveCandidates) {
        if (candidate.index == index) continue;
        const ColliderRecord& other = colliders[candidate.index];
        if (!other.alive || !other.enabled || !other.inBroadphase || other.isTrigger) continue;
        if (c.group != 0 && other.group == c.group) continue;
        if (!LayersCollide(c.layer, other.layer)) continue;
        Obstacle& obstacle = obstacles.emplace_back();
        obstacle.bounds = other.bounds;
        obstacle.radius = other.core.radius;
        obstacle.core = &other.core;
        const Core& core = other.core;
        if (UprightSegment(core)) {
            obstacle.shape = Obstacle::Shape::UprightSegment;
            obstacle.lo = {core.a.x, std::min(core.a.y, core.b.y), core.a.z};
            obstacle.hi = {core.a.x, std::max(core.a.y, core.b.y), core.a.z};
        } else if (core.kind == CoreKind::Box && AxisAligned(core.rotation)) {
            obstacle.shape = Obstacle::Shape::AlignedBox;
            obstacle.lo = core.a - core.half;
            obstacle.hi = core.a + core.half;
        }
    }

    Core capsule = c.core;
    const Vector3 origin = capsule.a;
    Recover(capsule, obstacles);
    const Core recovered = capsule;

    const float walkable = std::cos(params.slopeLimit * Math::DEG_TO_RAD);
    const Vector3 side{motion.x, 0.0f, motion.z};
    const float rise = std::max(motion.y, 0.0f);
    const bool sideways = glm::dot(side, side) > 1e-14f;
    CollisionFlags flags = CollisionFlags::None;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second attempt walks without the step offset: the first one was lifted onto a
        // surface too steep to stand on (and would slide back down it instead of being held).
        const float lift = attempt == 0 && sideways ? params.stepOffset : 0.0f;
        capsule = recovered;
        flags = CollisionFlags::None;
        float lifted = 0.0f;
        if (rise + lift > 0.0f) {
            const SlideResult up = SlideMove(capsule, {0.0f, rise + lift, 0.0f}, Pass::Up, params, walkable,
                                             obstacles, rise > 0.0f, flags);
            lifted = std::clamp(up.moved.y - rise, 0.0f, lift);
        }
        SlideMove(capsule, side, Pass::Side, params, walkable, obstacles, true, flags);
        const float fall = std::max(-motion.y, 0.0f) + lifted;
        SlideResult down;
        if (fall > 0.0f) {
            down =
                SlideMove(capsule, {0.0f, -fall, 0.0f}, Pass::Down, params, walkable, obstacles, true, flags);
        }
        if (lifted == 0.0f || !down.steep) break;
    }

    c.pose.position += capsule.a - origin;
    UpdateCore(c);
    result.flags = flags;
    result.position = c.pose.position;
    return result;
}

}  // namespace Platform
