#pragma once
// The simulated world behind the physics components: colliders, rigid bodies, character movers,
// queries and trigger tracking, addressed by handles. The components (`BoxCollider`,
// `Rigidbody`, `CharacterController`, ...) and the static `Physics` queries sit on top of it;
// game code normally uses those. Tools and tests may drive a world directly.
//
// Contract:
// - Geometry is given in world units. A collider's shape is its local shape placed by a pose
//   (position, rotation, scale): a box's size and centre scale per axis; a sphere's radius by
//   the largest absolute scale; a capsule's radius by the largest scale across its axis and its
//   height by the scale along it. A character capsule always stands upright; its centre offset
//   is scaled and rotated with its object, its radius scales with max(|x|, |z|) and its height
//   with |y|.
// - Results are deterministic: overlaps come in creation order, casts by distance and then
//   creation order, trigger enters by the creation order of the older and then the newer
//   collider of each pair. No result depends on addresses, hashing or the wall clock.
// - Colliders of one nonzero `group` (the components use one group per game object) never
//   block or touch each other; neither do colliders attached to the same body.
// - A steady state allocates nothing: queries, moves and steps reuse internal buffers. Only
//   the vector-filling overloads grow the caller's vector when it is too small.
// - Not thread-safe: main thread only, like all game state.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/physics_types.hpp"

namespace Platform {

class Collider;

struct ColliderHandle {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    friend bool operator==(const ColliderHandle&, const ColliderHandle&) = default;
};

struct BodyHandle {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    friend bool operator==(const BodyHandle&, const BodyHandle&) = default;
};

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule, Character };

// A collider's shape in its object's local space.
struct ShapeParams {
    ShapeType type = ShapeType::Box;
    Vector3 center{0.0f, 0.0f, 0.0f};
    Vector3 size{1.0f, 1.0f, 1.0f};  // box
    float radius = 0.5f;             // sphere, capsule, character
    float height = 2.0f;             // capsule, character: end to end, at least 2 * radius
    int direction = 1;               // capsule axis: 0 x, 1 y, 2 z
};

struct Pose {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

struct ColliderDesc {
    ShapeParams shape;
    Pose pose;
    int layer = 0;
    bool isTrigger = false;  // ignored for characters: they are always solid
    bool enabled = true;
    std::uint64_t group = 0;
    Collider* owner = nullptr;  // handed back by `Owner`; not used by the world itself
};

// How a character mover meets the world (see `MoveCharacter`).
struct CharacterParams {
    float skinWidth = 0.08f;   // gap kept between the capsule and what it touches
    float slopeLimit = 45.0f;  // steepest walkable slope, degrees
    float stepOffset = 0.3f;   // highest ledge it climbs without a vertical motion
};

struct BodyProperties {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;
    std::uint64_t group = 0;
};

struct QueryFilter {
    std::uint32_t layerMask = 0xFFFFFFFFu;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
};

struct WorldHit {
    ColliderHandle collider;
    Vector3 point{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
};

struct TriggerPair {
    ColliderHandle first;   // the older collider of the pair
    ColliderHandle second;  // the newer one
};

struct CharacterMoveResult {
    CollisionFlags flags = CollisionFlags::None;
    Vector3 position{0.0f, 0.0f, 0.0f};  // the object's new position
};

struct PhysicsWorldSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    // Bit j of entry i set: layers i and j do not collide (nor touch as triggers).
    std::uint32_t ignoredLayerPairs[32] = {};
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsWorldSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- Settings ----------------------------------------------------------------------------
    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    // Layers outside 0..31 are ignored (and never collide).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // --- Colliders and character movers -----------------------------------------------------
    // Bad numbers (NaN, negative sizes) are clamped to the nearest valid shape; a layer outside
    // 0..31 is treated as layer 0.
    ColliderHandle CreateCollider(const ColliderDesc& desc);
    // Removes the collider from the world at once; its handle reads as invalid afterwards.
    // Unknown or stale handles are ignored.
    void DestroyCollider(ColliderHandle collider);
    bool IsValid(ColliderHandle collider) const;
    Collider* Owner(ColliderHandle collider) const;

    void SetColliderPose(ColliderHandle collider, const Pose& pose);
    Pose GetColliderPose(ColliderHandle collider) const;
    void SetColliderShape(ColliderHandle collider, const ShapeParams& shape);
    void SetColliderLayer(ColliderHandle collider, int layer);
    void SetColliderTrigger(ColliderHandle collider, bool isTrigger);
    void SetColliderEnabled(ColliderHandle collider, bool enabled);
    // Gives the collider a new place in the creation order, last, as if it had been created
    // now (a pooled clone coming back into play).
    void RenewCollider(ColliderHandle collider);
    bool IsColliderTrigger(ColliderHandle collider) const;
    bool IsColliderEnabled(ColliderHandle collider) const;
    int ColliderLayer(ColliderHandle collider) const;
    // World-space box around the collider's shape (zero size at its position when invalid).
    Bounds ColliderBounds(ColliderHandle collider) const;
    // The body the collider moves with, or an invalid handle.
    BodyHandle AttachedBody(ColliderHandle collider) const;

    void SetCharacterParams(ColliderHandle character, const CharacterParams& params);
    // Moves a character by `motion`, sliding along what blocks it (solid colliders and other
    // characters; never triggers), in three passes: up (the vertical rise plus `stepOffset`
    // while moving sideways), sideways, then down (the fall plus what the up pass rose). Each
    // pass slides up to four times. Walkable slopes are climbed, steeper ones act as walls.
    // A character that starts inside other shapes is first pushed out of them. Flags report
    // what stopped it: Above (rising), Below (falling, or walkable ground met sideways), Sides
    // (walls and slopes too steep to walk, met sideways).
    // Disabled or invalid characters do not move and report None.
    CharacterMoveResult MoveCharacter(ColliderHandle character, const Vector3& motion);

    // --- Rigid bodies ------------------------------------------------------------------------
    BodyHandle CreateBody(const Pose& pose, const BodyProperties& properties);
    // Detaches the body's colliders (they stay, as static colliders) and removes the body.
    void DestroyBody(BodyHandle body);
    bool IsValid(BodyHandle body) const;
    // Takes the body out of the simulation, keeping its handle and memory: its colliders are
    // detached (they stay, as static colliders) and it neither moves nor touches anything.
    void DisableBody(BodyHandle body);
    // Puts a disabled body back as `CreateBody` would make it (at `pose`, at rest, nothing
    // pending, last in the creation order), without allocating. Attach its colliders again.
    void EnableBody(BodyHandle body, const Pose& pose, const BodyProperties& properties);
    // Colliders attached to a body move with it; their current placement relative to the body
    // is kept. An invalid body handle detaches.
    void AttachCollider(ColliderHandle collider, BodyHandle body);
    void SetBodyProperties(BodyHandle body, const BodyProperties& properties);
    // Teleports the body (velocity kept) and its colliders.
    void SetBodyPose(BodyHandle body, const Vector3& position, const Quaternion& rotation);
    Pose GetBodyPose(BodyHandle body) const;
    Vector3 GetBodyVelocity(BodyHandle body) const;
    void SetBodyVelocity(BodyHandle body, const Vector3& velocity);
    Vector3 GetBodyAngularVelocity(BodyHandle body) const;  // radians per second
    void SetBodyAngularVelocity(BodyHandle body, const Vector3& velocity);
    void AddBodyForce(BodyHandle body, const Vector3& force, ForceMode mode);
    void AddBodyTorque(BodyHandle body, const Vector3& torque, ForceMode mode);

    // --- Simulation --------------------------------------------------------------------------
    // Advances the bodies by `dt` seconds (drag, gravity and accumulated forces, contacts),
    // moves their colliders, then finds the trigger pairs that began to overlap since the
    // previous step. `dt` <= 0 or not finite only refreshes the trigger pairs.
    void Step(float dt);
    // The pairs that began to overlap during the last `Step`. Valid until the next `Step`.
    std::span<const TriggerPair> TriggerEnters() const;
    // Bodies whose pose the last `Step` changed (dynamic bodies), in creation order.
    std::span<const BodyHandle> MovedBodies() const;

    // --- Queries -----------------------------------------------------------------------------
    // Every collider whose shape touches the sphere, in creation order (`out` is replaced).
    void OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter,
                       std::vector<ColliderHandle>& out) const;
    // As above into a caller buffer: writes the first `out.size()` results, returns how many.
    std::size_t OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter,
                              std::span<ColliderHandle> out) const;
    // The same results as the owners of their colliders (`ColliderDesc::owner`), colliders
    // without one left out: for the component-level queries, which hand out owners and would
    // otherwise look every handle up again. The span form writes the first `out.size()`.
    void OverlapSphereOwners(const Vector3& center, float radius, const QueryFilter& filter,
                             std::vector<Collider*>& out) const;
    std::size_t OverlapSphereOwners(const Vector3& center, float radius, const QueryFilter& filter,
                                    std::span<Collider*> out) const;
    // The first collider the ray enters within `maxDistance` (infinity allowed). Colliders that
    // contain the origin are not reported. A zero or non-finite direction hits nothing.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, WorldHit& hit) const;
    // Every collider the ray enters, nearest first (`out` is replaced).
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                    const QueryFilter& filter, std::vector<WorldHit>& out) const;
    // The first collider a sphere moving from `origin` touches. Colliders it touches at the
    // start are not reported here (see `SphereCastAll`).
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    const QueryFilter& filter, WorldHit& hit) const;
    // Every collider the moving sphere touches, nearest first. Those it touches at the start
    // come first, with distance 0, point = `origin` and normal = -direction.
    void SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                       const QueryFilter& filter, std::vector<WorldHit>& out) const;

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    // The world's inside (Bullet objects); defined in the module's own sources only.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform
