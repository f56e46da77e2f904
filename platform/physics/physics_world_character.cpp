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

constexpr int kMaxSlides = 4;
constexpr int kMaxRecoverRounds = 4;
constexpr int kMaxAdvanceSteps = 32;
constexpr float kContactTolerance = 1e-4f;
constexpr float kCoreContact = 1e-6f;
// How far beyond the move's own reach obstacles are gathered, for the pushes out of overlaps.
constexpr float kRecoverRoom = 0.05f;

enum class Pass { Up, Side, Down };

struct SweepResult {
    bool hit = false;
    float fraction = 1.0f;
    Vector3 normal {0.0f, 0.0f, 0.0f};
};

void Translate(Core& capsule, const Vector3& delta) {
    capsule.a += delta;
    capsule.b += delta;
}

Core Translated(const Core& capsule, const Vector3& delta) {
    Core moved = capsule;
    Translate(moved, delta);
    return moved;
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

bool Upright(const Core& segment) { return segment.a.x == segment.b.x && segment.a.z == segment.b.z; }

// The earliest point along `motion` at which the capsule comes within `skin` of an obstacle
// it is moving toward. Obstacles are visited in creation order; a tie keeps the older one.
SweepResult Sweep(const Core& capsule, const Vector3& motion, float skin,
                  std::span<const Obstacle> obstacles) {
    SweepResult best;
    const float length = glm::length(motion);
    if (!(length > 0.0f)) return best;
    // Obstacles outside the box the sweep covers cannot be met.
    const Bounds from = ShapeBounds(capsule);
    const Vector3 margin(skin + kContactTolerance);
    const Bounds swept = Bounds::FromMinMax(glm::min(from.min(), from.min() + motion) - margin,
                                            glm::max(from.max(), from.max() + motion) + margin);
    // An obstacle wholly behind the capsule along the motion only falls further behind: the
    // distance between them cannot shrink, so it cannot block (in a crowd, half the
    // neighbours).
    const Vector3 heading = motion / length;
    const Vector3 spread = glm::abs(heading);
    const float rear = glm::dot(from.center, heading) - glm::dot(from.extents, spread);
    // Lifted or lowered beside another upright capsule whose height range it shares, a
    // capsule keeps its distance (their closest points stay level) until the ranges part, and
    // then only moves away: such a neighbour cannot block a step up or down.
    const bool vertical = motion.x == 0.0f && motion.z == 0.0f && Upright(capsule);
    const float low = std::min(capsule.a.y, capsule.b.y);
    const float high = std::max(capsule.a.y, capsule.b.y);
    for (const Obstacle& obstacle : obstacles) {
        if (!swept.Intersects(obstacle.bounds)) continue;
        if (glm::dot(obstacle.bounds.center, heading) + glm::dot(obstacle.bounds.extents, spread) < rear) continue;
        const Core& other = obstacle.core;
        if (vertical && other.kind == CoreKind::Segment && Upright(other)) {
            const bool rising = motion.y > 0.0f;
            if (rising ? std::min(other.a.y, other.b.y) <= high : std::max(other.a.y, other.b.y) >= low) continue;
        }
        float t = 0.0f;
        Vector3 normal {0.0f, 0.0f, 0.0f};
        bool blocked = false;
        bool decided = false;
        for (int step = 0; step < kMaxAdvanceSteps && !decided; ++step) {
            const ClosestPoints cp = CoreDistance(Translated(capsule, motion * t), other);
            if (cp.distance <= kCoreContact) {
                // Cores already cross (recovery could not separate them): no way out can be
                // told, so this obstacle does not hold the capsule.
                decided = true;
                break;
            }
            normal = (cp.onFirst - cp.onSecond) / cp.distance;
            const float gap = cp.distance - capsule.radius - other.radius - skin;
            // How fast the distance changes along the motion here. The distance is convex in
            // the time, so it never falls faster than that later on: the capsule cannot meet
            // the obstacle before the gap runs out at this rate, and never meets it when the
            // distance is not falling now.
            const float rate = glm::dot(motion, normal);
            if (gap <= kContactTolerance) {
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
        if (!decided) blocked = glm::dot(motion, normal) < 0.0f;
        if (blocked && t < best.fraction) best = {true, t, normal};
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
        Vector3 push {0.0f, 0.0f, 0.0f};
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                const float lowest = std::min(sign * a[axis], sign * b[axis]);
                const float distance = other.half[axis] + capsule.radius - lowest;
                if (distance < best) {
                    best = distance;
                    Vector3 local {0.0f, 0.0f, 0.0f};
                    local[axis] = sign;
                    push = other.rotation * local * (distance + kContactTolerance);
                }
            }
        }
        return push;
    }
    const Vector3 capsuleCenter = (capsule.a + capsule.b) * 0.5f;
    const Vector3 otherCenter = (other.a + other.b) * 0.5f;
    Vector3 away = Math::Flat(capsuleCenter - otherCenter);
    const float len = glm::length(away);
    away = len > 1e-6f ? away / len : Math::Right;
    return away * (capsule.radius + other.radius + kContactTolerance);
}

void Recover(Core& capsule, std::span<const Obstacle> obstacles) {
    for (int round = 0; round < kMaxRecoverRounds; ++round) {
        bool pushed = false;
        const Bounds around = ShapeBounds(capsule);
        for (const Obstacle& obstacle : obstacles) {
            if (!around.Intersects(obstacle.bounds)) continue;
            const Core& other = obstacle.core;
            const ClosestPoints cp = CoreDistance(capsule, other);
            const float depth = capsule.radius + other.radius - cp.distance;
            if (depth <= kContactTolerance) continue;
            if (cp.distance > kCoreContact) {
                Translate(capsule, (cp.onFirst - cp.onSecond) / cp.distance * depth);
            } else {
                Translate(capsule, DeepPush(capsule, other));
            }
            pushed = true;
        }
        if (!pushed) break;
    }
}

struct SlideResult {
    Vector3 moved {0.0f, 0.0f, 0.0f};
    bool hit = false;
    bool steep = false;  // met a surface too steep to walk
};

// Moves the capsule along `motion` with up to kMaxSlides slides.
SlideResult SlideMove(Core& capsule, Vector3 motion, Pass pass, const CharacterParams& params,
                      std::span<const Obstacle> obstacles, bool report, CollisionFlags& flags) {
    SlideResult result;
    const Vector3 start = capsule.a;
    const float walkable = std::cos(params.slopeLimit * Math::Deg2Rad);
    Vector3 previousNormal {0.0f, 0.0f, 0.0f};
    bool hasPrevious = false;
    for (int slide = 0; slide < kMaxSlides; ++slide) {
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

} // namespace

CharacterMoveResult PhysicsWorld::Impl::Move(ColliderRecord& c, std::uint32_t index,
                                             const Vector3& motion) {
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
    const float across = travel + kRecoverRoom;
    const float height = travel + params.stepOffset + kRecoverRoom;
    const Vector3 reach {across, height, across};
    GatherAabb(start.min() - reach, start.max() + reach, moveCandidates,
               ~ignored[static_cast<std::size_t>(c.layer)]);
    obstacles.clear();
    for (const Candidate& candidate : moveCandidates) {
        if (candidate.index == index) continue;
        const ColliderRecord& other = colliders[candidate.index];
        if (!other.alive || !other.enabled || !other.inBroadphase || other.isTrigger) continue;
        if (c.group != 0 && other.group == c.group) continue;
        if (!LayersCollide(c.layer, other.layer)) continue;
        obstacles.push_back({other.bounds, other.core});
    }

    Core capsule = c.core;
    const Vector3 origin = capsule.a;
    Recover(capsule, obstacles);
    const Core recovered = capsule;

    const Vector3 side {motion.x, 0.0f, motion.z};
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
            const SlideResult up = SlideMove(capsule, {0.0f, rise + lift, 0.0f}, Pass::Up, params,
                                             obstacles, rise > 0.0f, flags);
            lifted = std::clamp(up.moved.y - rise, 0.0f, lift);
        }
        SlideMove(capsule, side, Pass::Side, params, obstacles, true, flags);
        const float fall = std::max(-motion.y, 0.0f) + lifted;
        SlideResult down;
        if (fall > 0.0f) {
            down = SlideMove(capsule, {0.0f, -fall, 0.0f}, Pass::Down, params, obstacles,
                             true, flags);
        }
        if (lifted == 0.0f || !down.steep) break;
    }

    c.pose.position += capsule.a - origin;
    UpdateCore(c);
    result.flags = flags;
    result.position = c.pose.position;
    return result;
}

} // namespace Platform
