#pragma once
// The inside of `PhysicsWorld`. Only the physics module's .cpp files include this header: it
// is the one place where Bullet types meet the engine's.
//
// Layout:
// - Every collider (box, sphere, capsule, character) is a Bullet collision object, so that
//   Bullet can find the contacts of rigid bodies with it (through `PairBroadphase`, where only
//   bodies look for pairs). Queries, character sweeps and trigger
//   passes find their candidates in the module's own per-layer grid (`BroadphaseGrid`) instead,
//   and test the exact geometry kept beside each collider (`Core`), not Bullet's margins.
// - Every rigid body is a Bullet rigid body ("body proxy") whose compound shape is made of the
//   solid colliders attached to it. Only body proxies take part in Bullet's contact solving;
//   the pair filter rejects every other pair, so static level geometry never pairs with itself.
// - Trigger overlaps are found by the module after each step, per trigger, with exact tests.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/detail/broadphase_grid.hpp"
#include "platform/physics/detail/capsule_box_algorithm.hpp"
#include "platform/physics/detail/dynamics_world.hpp"
#include "platform/physics/detail/geometry.hpp"
#include "platform/physics/detail/pair_broadphase.hpp"
#include "platform/physics/physics_world.hpp"

namespace Platform {

namespace PhysicsDetail {

inline constexpr std::uint32_t NONE = 0xFFFFFFFFu;

// userIndex2 of a Bullet collision object says what it stands for.
enum ObjectKind : int { ColliderObject = 1, BodyObject = 2 };

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Fields that queries read for every candidate come first, so that a candidate costs two cache
// lines; then what a move or a new pose reads and writes; then the cold part (bodies, shapes,
// Bullet's own). Each record starts on a line of its own: from any other start the candidate's
// part would take three lines, and a mover's five took six.
struct alignas(64) ColliderRecord {
    std::uint64_t sequence = 0;
    std::uint32_t generation = 1;
    int layer = 0;
    bool alive = false;
    bool isTrigger = false;
    bool enabled = true;
    bool inBroadphase = false;
    // Bullet's object is not yet where it is to be (see `bulletCenter`): Bullet reads a
    // collider's placement only for the contacts of its pairs, so the object is placed once it
    // is in one (see `PlacePairedObjects`).
    bool transformStale = false;
    // Likewise its box: Bullet's proxy is not yet at `bounds`. A passive proxy's box is read only
    // where a body meets it (the pair search, through `GatherPassive`, and the pairs it keeps), so
    // a crowd far from every body hands its boxes over to nobody. The first box after entering
    // the broadphase goes at once (see `UpdateAabb`).
    bool boxStale = false;
    bool boxHandedOver = false;  // the proxy has had a box from the record since it was made
    // Bullet's object is to take `bulletCenter` and `bulletRotation` rather than the placement
    // below (see `bulletCenter`).
    bool bulletHeld = false;
    std::uint32_t body = NONE;
    std::uint32_t proxySlot = 0;  // the object's in the pair broadphase, while `inBroadphase`
    std::uint64_t group = 0;
    Core core;      // exact world geometry
    Bounds bounds;  // around `core`

    ShapeParams shape;
    Pose pose;
    CharacterParams character;

    // What the core takes from the pose's rotation and scale and from the shape, kept so that a
    // collider that only moved (a character walking, or turning about its centre) recomputes
    // nothing else. Valid until the shape is set, for the pose's scale as long as it keeps the
    // bits of `scale`; the offsets were made with `rotation`.
    struct Placement {
        bool valid = false;
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f};
        Vector3 centerOffset{0.0f};   // from the pose's position to `worldCenter`
        Vector3 segmentOffset{0.0f};  // from `worldCenter` to a segment's end
    } placement;

    Vector3 worldCenter{0.0f};  // where the Bullet object sits
    std::uint32_t movedAt = 0;  // `Impl::steps` when it last moved
    Quaternion worldRotation{1.0f, 0.0f, 0.0f, 0.0f};

    int builtType = -1;  // what `btShape` was built for
    // The layer it is counted on in `Impl::pairable` (-1: not counted).
    int pairableLayer = -1;
    Vector3 relativePosition{0.0f};  // the object's placement relative to its body
    Quaternion relativeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform localToBody = btTransform::getIdentity();  // the shape's, relative to its body
    // Bullet's object takes the placement the collider had as the last step it had moved before
    // came: where it is, unless it turned or was set again since without moving its core (its
    // core and box unchanged, nothing else learns of it). That one is kept here while
    // `bulletHeld`.
    Vector3 bulletCenter{0.0f};
    Quaternion bulletRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 builtDims{0.0f};

    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;
    Collider* owner = nullptr;  // read for query results only

    bool IsCharacter() const { return shape.type == ShapeType::Character; }
};

struct BodyRecord {
    std::uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;  // out of the simulation while false (see `DisableBody`)
    std::uint64_t sequence = 0;

    BodyProperties properties;
    std::vector<std::uint32_t> colliders;  // attached colliders, creation order
    bool compoundDirty = true;
    bool hasSolidShape = false;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigidBody;
    bool inWorld = false;
};

struct PairKey {
    std::uint64_t firstSequence = 0;
    std::uint64_t secondSequence = 0;
    ColliderHandle first;
    ColliderHandle second;
};

// What a character move needs of an obstacle, copied out of its record: a move tests each
// obstacle many times, and records are large and scattered. Upright capsules and axis-aligned
// boxes (the crowd and the ground) keep what their closed-form distances read, so that a test
// touches one cache line; anything else is measured on its record's core.
struct Obstacle {
    enum class Shape : std::uint8_t { UprightSegment, AlignedBox, Other };
    Bounds bounds;
    // An upright segment's x, lowest height and z, or an aligned box's minimum corner.
    Vector3 lo{0.0f, 0.0f, 0.0f};
    // An upright segment's x, highest height and z, or an aligned box's maximum corner.
    Vector3 hi{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    Shape shape = Shape::Other;
    const Core* core = nullptr;  // the record's: a move changes no other collider
};

struct Candidate {
    std::uint64_t sequence = 0;
    std::uint32_t index = 0;
};

}  // namespace PhysicsDetail

struct PhysicsWorld::Impl {
    explicit Impl(const PhysicsWorldSettings& settings);
    ~Impl();

    // --- Records -----------------------------------------------------------------------------
    PhysicsDetail::ColliderRecord* Find(ColliderHandle handle);
    const PhysicsDetail::ColliderRecord* Find(ColliderHandle handle) const;
    PhysicsDetail::BodyRecord* Find(BodyHandle handle);
    const PhysicsDetail::BodyRecord* Find(BodyHandle handle) const;
    ColliderHandle HandleOf(std::uint32_t index) const { return {index, colliders[index].generation}; }

    bool LayersCollide(int a, int b) const {
        return (ignored[static_cast<std::size_t>(a)] & (1u << static_cast<unsigned>(b))) == 0;
    }
    bool QueryHitsTriggers(QueryTriggerInteraction rule) const {
        return rule == QueryTriggerInteraction::Collide ||
               (rule == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }
    // Whether a collider may appear in a query result with this filter.
    bool PassesFilter(const PhysicsDetail::ColliderRecord& c, const QueryFilter& filter) const;

    // --- Geometry ----------------------------------------------------------------------------
    void RebuildShape(PhysicsDetail::ColliderRecord& c);
    void UpdateCore(PhysicsDetail::ColliderRecord& c);         // from pose and shape; moves the object
    void RefreshBroadphase(PhysicsDetail::ColliderRecord& c);  // add / remove as enabled says
    void LeaveBroadphase(PhysicsDetail::ColliderRecord& c);    // Bullet's and the grid's
    // Re-admits a collider so that its pairs are filtered under its new state.
    void Readmit(PhysicsDetail::ColliderRecord& c);
    void UpdateAabb(PhysicsDetail::ColliderRecord& c);
    void ReserveForColliders();  // the grid's box now, Bullet's at the next step
    // The collider changed its placement from `center` and `rotation` without moving its core:
    // keeps those for Bullet's object if it still waits for them.
    void HoldPlacement(PhysicsDetail::ColliderRecord& c, const Vector3& center, const Quaternion& rotation);
    void HandOverBox(PhysicsDetail::ColliderRecord& c);  // Bullet's box from the record
    // Before the pair search: the boxes of the colliders in pairs, which it tests again.
    void HandOverPairedBoxes();
    void PlaceObject(PhysicsDetail::ColliderRecord& c);  // Bullet's transform from the record
    // After the pair search: places the stale objects of the pairs, which the narrowphase and
    // the solver are about to read.
    void PlacePairedObjects(btOverlappingPairCache& pairs);
    // Calls visit(record) for the collider on each side of each pair in `pairs` (bodies are
    // passed over).
    template <typename Visit>
    void ForEachPairedCollider(btOverlappingPairCache& pairs, Visit&& visit);
    // The passive proxies (colliders) whose boxes may touch [min, max] and, for a body's search,
    // that the pair filter would let pair with it (see `PairBroadphase::Host`).
    // Hands their boxes over, as the pair broadphase reads them next.
    void GatherPassive(const btVector3& min, const btVector3& max, const btBroadphaseProxy* starter,
                       std::vector<std::uint32_t>& slots);
    std::uint32_t IndexOf(const PhysicsDetail::ColliderRecord& c) const {
        return static_cast<std::uint32_t>(&c - colliders.data());
    }

    // --- Bodies ------------------------------------------------------------------------------
    void RebuildCompound(PhysicsDetail::BodyRecord& b);
    void ApplyBodyProperties(PhysicsDetail::BodyRecord& b);
    void AddBodyToWorld(PhysicsDetail::BodyRecord& b);
    void RemoveBodyFromWorld(PhysicsDetail::BodyRecord& b);
    void MoveAttachedColliders(PhysicsDetail::BodyRecord& b);
    void Detach(PhysicsDetail::ColliderRecord& c, std::uint32_t colliderIndex);
    void DetachAll(PhysicsDetail::BodyRecord& b);

    // --- Broadphase helpers ------------------------------------------------------------------
    // Colliders on the layers of `layerMask` whose boxes touch [min, max], in creation order
    // (`out` replaced).
    void GatherAabb(const Vector3& min, const Vector3& max, std::vector<PhysicsDetail::Candidate>& out,
                    std::uint32_t layerMask = 0xFFFFFFFFu) const;
    // Colliders on the layers of `layerMask` whose boxes, grown by `radius`, the segment from
    // `from` to `to` crosses, in creation order.
    void GatherRay(const Vector3& from, const Vector3& to, float radius,
                   std::vector<PhysicsDetail::Candidate>& out, std::uint32_t layerMask = 0xFFFFFFFFu) const;
    float ClampDistance(const Vector3& origin, float maxDistance) const;

    // --- Triggers ----------------------------------------------------------------------------
    void FindTriggerPairs();

    // --- Casting -----------------------------------------------------------------------------
    void CastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, bool includeStartOverlaps, bool firstOnly,
                 std::vector<WorldHit>& out) const;

    // --- Characters --------------------------------------------------------------------------
    CharacterMoveResult Move(PhysicsDetail::ColliderRecord& c, std::uint32_t index, const Vector3& motion);

    // Bullet, in construction order (destroyed in reverse).
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    PhysicsDetail::CapsuleBoxAlgorithm::CreateFunc capsuleBox;  // (capsule, box)
    PhysicsDetail::CapsuleBoxAlgorithm::CreateFunc boxCapsule;  // (box, capsule)
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<PhysicsDetail::PairBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<PhysicsDetail::DynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;
    std::unique_ptr<PhysicsDetail::PairBroadphase::Host> broadphaseHost;
    std::unique_ptr<btSphereShape> placeholderShape;  // for bodies without solid colliders

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::uint32_t ignored[32] = {};

    std::vector<PhysicsDetail::ColliderRecord> colliders;
    std::vector<std::uint32_t> freeColliders;
    PhysicsDetail::BroadphaseGrid grid;  // the colliders in the broadphase, by layer
    // Colliders in the broadphase a body can pair with (solid, not attached), by layer, and the
    // layers that have any: a body's pair search passes over the others (a crowd of attached
    // colliders around every body).
    std::uint32_t pairable[32] = {};
    std::uint32_t pairableLayers = 0;
    std::uint32_t steps = 0;     // steps taken (a collider moved since the last one has it as `movedAt`)
    std::size_t staleBoxes = 0;  // colliders whose boxes Bullet's proxies do not have yet
    std::vector<PhysicsDetail::BodyRecord> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::uint64_t nextSequence = 1;
    std::size_t liveColliders = 0;
    std::size_t liveBodies = 0;

    std::vector<std::uint32_t> triggers;  // trigger colliders, rebuilt when `triggersDirty`
    bool triggersDirty = true;
    std::vector<std::uint32_t> dynamicBodies;  // rebuilt when `bodiesDirty`
    bool bodiesDirty = true;

    std::vector<PhysicsDetail::PairKey> previousPairs;
    std::vector<PhysicsDetail::PairKey> currentPairs;
    std::vector<TriggerPair> enters;
    std::vector<BodyHandle> moved;

    // Scratch buffers reused by queries (queries are const to callers).
    mutable std::vector<PhysicsDetail::Candidate> scratchCandidates;
    mutable std::vector<PhysicsDetail::Candidate> scratchTriggerCandidates;
    mutable std::vector<WorldHit> scratchHits;
    mutable std::vector<std::pair<std::uint64_t, WorldHit>> scratchOrdered;
    std::vector<PhysicsDetail::Candidate> moveCandidates;
    std::vector<PhysicsDetail::Obstacle> obstacles;
};

}  // namespace Platform
