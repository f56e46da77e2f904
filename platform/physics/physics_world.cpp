// PhysicsWorld: records, Bullet objects, bodies and the fixed step.
//
// [SECTION] Helpers
// [SECTION] Pair filter
// [SECTION] Construction and settings
// [SECTION] Colliders
// [SECTION] Bodies
// [SECTION] Step and trigger pairs
// Queries live in physics_world_queries.cpp, character movement in physics_world_character.cpp.

#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/detail/world_impl.hpp"

namespace Platform {

using namespace PhysicsDetail;

// ---------------------------------------------------------------------------------------------
// [SECTION] Helpers

namespace {

// Smallest half size or radius given to Bullet. Only the Bullet shape is raised to it; the
// record's core keeps its true size, even zero.
constexpr float MIN_EXTENT = 1e-4f;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Works per component: (NaN, 2, 3) with fallback (0, -9.81, 0) gives (0, 2, 3).
Vector3 Finite(const Vector3& v, const Vector3& fallback) {
    return {Finite(v.x, fallback.x), Finite(v.y, fallback.y), Finite(v.z, fallback.z)};
}

// Returns a unit quaternion for every input. A quaternion of almost no length has no direction to
// keep and becomes the identity, which also avoids dividing by zero.
Quaternion FiniteRotation(const Quaternion& q) {
    if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) {
        return Math::Identity();
    }
    const float len = glm::length(q);
    return len > 1e-12f ? q / len : Math::Identity();
}

// Bit for bit: only the very same values are known to give the very same results.
template <typename T>
bool SameBits(const T& a, const T& b) {
    // Unlike ==, this tells 0 from -0 and takes equal NaN patterns as the same. T must be
    // trivially copyable and without padding, because padding bytes would be compared too.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// How much Bullet grows the boxes it computes, and so the module the boxes it hands over.
float ContactGrowth() { return gContactBreakingThreshold; }

// A bad layer becomes layer 0, so that later shifts by the layer and lookups in 32-entry arrays
// stay in range.
int ValidLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// Scale may stay negative or zero: UpdateCore uses its absolute value for sizes and its sign for
// the centre offset.
Pose Sanitize(const Pose& pose) {
    return {Finite(pose.position, Math::ZERO), FiniteRotation(pose.rotation), Finite(pose.scale, Math::ONE)};
}

// Leaves no NaN, infinity or negative size: a size of (-2, NaN, 1) becomes (2, 1, 1), and a
// direction outside 0..2 becomes 1, the y axis.
ShapeParams Sanitize(const ShapeParams& shape) {
    ShapeParams s = shape;
    s.center = Finite(s.center, Math::ZERO);
    s.size = glm::max(glm::abs(Finite(s.size, Math::ONE)), Vector3(0.0f));
    s.radius = std::max(0.0f, Finite(s.radius, 0.5f));
    s.height = std::max(0.0f, Finite(s.height, 2.0f));
    s.direction = s.direction >= 0 && s.direction < 3 ? s.direction : 1;
    return s;
}

BodyProperties Sanitize(const BodyProperties& properties) {
    BodyProperties p = properties;
    p.mass = Finite(p.mass, 1.0f);
    // Bullet takes mass 0 as static, and AddBodyForce divides by the mass, so a zero or negative
    // mass is raised to a tiny positive one.
    if (p.mass < 1e-7f) p.mass = 1e-7f;
    p.drag = std::max(0.0f, Finite(p.drag, 0.0f));
    p.angularDrag = std::max(0.0f, Finite(p.angularDrag, 0.05f));
    p.layer = ValidLayer(p.layer);
    return p;
}

btTransform ToTransform(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// True for centres at most 1e-4 apart and almost equal rotations. The absolute value is needed
// because q and -q are the same rotation but have a dot product near -1.
bool NearlySame(const btTransform& a, const btTransform& b) {
    const btVector3 d = a.getOrigin() - b.getOrigin();
    if (d.length2() > 1e-8f) return false;
    const btScalar dot = std::abs(a.getRotation().dot(b.getRotation()));
    return dot > 1.0f - 1e-7f;
}

// Bullet multiplies velocity changes by this factor per axis, so 0 freezes an axis and 1 leaves it
// free.
btVector3 FactorFor(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                    RigidbodyConstraints z) {
    return {HasAny(c, x) ? 0.0f : 1.0f, HasAny(c, y) ? 0.0f : 1.0f, HasAny(c, z) ? 0.0f : 1.0f};
}

// Reuses the slot freed last before growing the list. A reused record still holds its former
// values, so the caller must reset the fields, and growing may move all records, so references are
// taken only after this call.
template <typename Record>
std::uint32_t Allocate(std::vector<Record>& records, std::vector<std::uint32_t>& free) {
    if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        return index;
    }
    records.emplace_back();
    // Every record may come free at once: destroying never allocates.
    if (free.capacity() < records.capacity()) free.reserve(records.capacity());
    return static_cast<std::uint32_t>(records.size() - 1);
}

// Makes handles to the slot's last occupant fail in Find. The counter skips 0 when it wraps:
// 0xFFFFFFFF is followed by 1.
void Retire(std::uint32_t& generation) { generation = generation + 1 == 0 ? 1 : generation + 1; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Pair filter
//
// Bullet solves contacts only for pairs with a dynamic body that has a solid shape, against
// another such body, a kinematic body, a static solid collider or a character. Everything else
// (triggers, static against static, attached colliders' own objects) never becomes a pair.

namespace {

// Reads the records through the index stored in each Bullet object, so it judges by their state at
// the time of the question. A pair already admitted is not judged again, which is why layer,
// trigger and attachment changes take the object out and put it back.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : _impl(impl) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Each side must accept the other's group. Two colliders fail here at once: their group is
        // StaticFilter (2) and their mask DefaultFilter (1), and 2 & 1 is 0. A body (group 1, mask
        // all bits) passes with a collider.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        Side a = Describe(o0);
        Side b = Describe(o1);
        if (!a.solid || !b.solid) return false;
        if (!a.dynamic && !b.dynamic) return false;
        // Group 0 means no group, so two ungrouped objects may still collide.
        if (a.group != 0 && a.group == b.group) return false;
        return _impl.LayersCollide(a.layer, b.layer);
    }

private:
    struct Side {
        bool solid = false;
        bool dynamic = false;
        int layer = 0;
        std::uint64_t group = 0;
    };

    // User index 2 says whether user index points into the bodies or the colliders; both are set
    // when the object is made. The dynamic flag stays false for colliders, so two of them can
    // never form a pair.
    Side Describe(const btCollisionObject* object) const {
        Side side;
        const auto index = static_cast<std::size_t>(object->getUserIndex());
        if (object->getUserIndex2() == BodyObject) {
            const BodyRecord& body = _impl.bodies[index];
            // A body without solid colliders carries only the placeholder shape, which must not
            // touch anything.
            side.solid = body.alive && body.hasSolidShape;
            side.dynamic = side.solid && !body.properties.isKinematic;
            side.layer = body.properties.layer;
            side.group = body.properties.group;
        } else {
            const ColliderRecord& c = _impl.colliders[index];
            // An attached collider is not solid on its own, since the body's compound already
            // contains its shape; counting both would give double contacts.
            side.solid = c.alive && c.enabled && !c.isTrigger && c.body == NONE;
            side.layer = c.layer;
            side.group = c.group;
        }
        return side;
    }

    const PhysicsWorld::Impl& _impl;
};

// Lets the broadphase call back into the world's records: GatherPassive finds colliders near a
// box, and PairsFound places the Bullet objects of those that ended up in pairs.
class BroadphaseHost final : public PairBroadphase::Host {
public:
    explicit BroadphaseHost(PhysicsWorld::Impl& impl) : _impl(impl) {}

    void GatherPassive(const btVector3& aabbMin, const btVector3& aabbMax, const btBroadphaseProxy* starter,
                       std::vector<std::uint32_t>& slots) override {
        _impl.GatherPassive(aabbMin, aabbMax, starter, slots);
    }
    void PairsFound(btOverlappingPairCache& pairs) override { _impl.PlacePairedObjects(pairs); }

private:
    PhysicsWorld::Impl& _impl;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction and settings

PhysicsWorld::Impl::Impl(const PhysicsWorldSettings& settings)
    : gravity(Finite(settings.gravity, Vector3(0.0f, -9.81f, 0.0f))),
      queriesHitTriggers(settings.queriesHitTriggers) {
    std::copy(std::begin(settings.ignoredLayerPairs), std::end(settings.ignoredLayerPairs),
              std::begin(ignored));
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Bullet picks the creator by the order of the two shapes. The swapped flag lets the
    // capsule-box algorithm serve pairs that arrive as box and capsule. The dispatcher keeps only
    // pointers to both creators, so they must outlive it.
    boxCapsule.m_swapped = true;
    dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
    broadphase = std::make_unique<PairBroadphase>();
    // The colliders' boxes are in `grid` already: the broadphase finds them there.
    broadphaseHost = std::make_unique<BroadphaseHost>(*this);
    broadphase->SetHost(broadphaseHost.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                            configuration.get());
    world->setGravity(ToBt(gravity));
    // Colliders that did not move keep their boxes: the module updates the boxes it moves.
    world->setForceUpdateAllAabbs(false);
    // The pair cache keeps a bare pointer to the filter, so the filter must live as long as the
    // cache is in use.
    pairFilter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
    // Bullet needs a shape on every body; this shared one stands in while a body has no solid
    // collider.
    placeholderShape = std::make_unique<btSphereShape>(0.05f);
}

// The Bullet world holds bare pointers to objects that the records own. Taking all of them out
// first means no member's destructor meets an object that is already gone.
PhysicsWorld::Impl::~Impl() {
    for (BodyRecord& b : bodies) {
        if (b.alive) RemoveBodyFromWorld(b);
    }
    for (ColliderRecord& c : colliders) {
        if (c.alive) LeaveBroadphase(c);
    }
}

PhysicsWorld::PhysicsWorld(const PhysicsWorldSettings& settings) : _impl(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    // A non-finite component keeps its present value. The new gravity is stored before the loop,
    // because ApplyBodyProperties copies it into each body from there.
    _impl->gravity = Finite(gravity, _impl->gravity);
    _impl->world->setGravity(ToBt(_impl->gravity));
    for (BodyRecord& b : _impl->bodies) {
        if (b.alive) _impl->ApplyBodyProperties(b);
    }
}

bool PhysicsWorld::queriesHitTriggers() const { return _impl->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { _impl->queriesHitTriggers = hit; }

// Keeps the matrix symmetric: ignoring layers 10 and 12 sets bit 12 in row 10 and bit 10 in row
// 12. Layers outside 0..31 change nothing.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    const auto a = static_cast<unsigned>(layerA);
    const auto b = static_cast<unsigned>(layerB);
    if (ignore) {
        _impl->ignored[a] |= 1u << b;
        _impl->ignored[b] |= 1u << a;
    } else {
        _impl->ignored[a] &= ~(1u << b);
        _impl->ignored[b] &= ~(1u << a);
    }
    // Existing contact pairs were admitted under the old rule: rebuild them.
    for (std::uint32_t i = 0; i < _impl->colliders.size(); ++i) {
        ColliderRecord& c = _impl->colliders[i];
        if (c.alive && c.inBroadphase && (c.layer == layerA || c.layer == layerB)) _impl->Readmit(c);
    }
    for (BodyRecord& body : _impl->bodies) {
        if (body.alive && (body.properties.layer == layerA || body.properties.layer == layerB)) {
            // Taking the body out drops its pairs, and adding it back has the filter judge them
            // anew. A disabled body passes through both calls unchanged.
            _impl->RemoveBodyFromWorld(body);
            _impl->AddBodyToWorld(body);
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // An unknown layer counts as ignored, although colliders given such a layer are moved to layer
    // 0.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return true;
    return !_impl->LayersCollide(layerA, layerB);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Colliders

ColliderRecord* PhysicsWorld::Impl::Find(ColliderHandle handle) {
    if (handle.index >= colliders.size()) return nullptr;
    ColliderRecord& c = colliders[handle.index];
    // The generation must match as well as the slot. If the collider in slot 3 at generation 1 is
    // destroyed and the slot reused, the record is at generation 2 and the old handle finds
    // nothing.
    return c.alive && c.generation == handle.generation ? &c : nullptr;
}

const ColliderRecord* PhysicsWorld::Impl::Find(ColliderHandle handle) const {
    if (handle.index >= colliders.size()) return nullptr;
    const ColliderRecord& c = colliders[handle.index];
    return c.alive && c.generation == handle.generation ? &c : nullptr;
}

BodyRecord* PhysicsWorld::Impl::Find(BodyHandle handle) {
    if (handle.index >= bodies.size()) return nullptr;
    BodyRecord& b = bodies[handle.index];
    return b.alive && b.generation == handle.generation ? &b : nullptr;
}

const BodyRecord* PhysicsWorld::Impl::Find(BodyHandle handle) const {
    if (handle.index >= bodies.size()) return nullptr;
    const BodyRecord& b = bodies[handle.index];
    return b.alive && b.generation == handle.generation ? &b : nullptr;
}

// A collider outside the broadphase is not in the grid either, so queries skip it. ValidLayer has
// kept the layer in 0..31, which the shift relies on.
bool PhysicsWorld::Impl::PassesFilter(const ColliderRecord& c, const QueryFilter& filter) const {
    if (!c.alive || !c.enabled || !c.inBroadphase) return false;
    if ((filter.layerMask & (1u << static_cast<unsigned>(c.layer))) == 0) return false;
    return !c.isTrigger || QueryHitsTriggers(filter.triggers);
}

// Derives everything that follows from pose and shape: world centre and rotation, core, bounds,
// the Bullet shape and the grid entry. The short path does not look at the shape, so code that
// changes the shape must clear placement.valid first, as SetColliderShape does.
void PhysicsWorld::Impl::UpdateCore(ColliderRecord& c) {
    const ShapeParams& s = c.shape;
    const Pose& p = c.pose;
    ColliderRecord::Placement& placed = c.placement;
    // The placement before this change, kept for HoldPlacement, which may have to give Bullet the
    // older one.
    const Vector3 lastCenter = c.worldCenter;
    const Quaternion lastRotation = c.worldRotation;
    const bool sameRotation = SameBits(p.rotation, placed.rotation);
    // Spheres and characters take nothing but their centre from the rotation.
    const bool turnsCore = s.type == ShapeType::Box || s.type == ShapeType::Capsule;
    // The short path needs an unchanged scale and, for boxes and capsules, an unchanged rotation.
    // Turning a sphere or character can only swing its centre around the object's position.
    if (placed.valid && SameBits(p.scale, placed.scale) && (sameRotation || !turnsCore)) {
        // The same sums as below, on what was kept from them, so the core comes out bit for bit
        // as a full update's: only the position, and perhaps the centre's offset, can change
        // (a character moved, or turned about its centre).
        if (!sameRotation) {
            placed.rotation = p.rotation;
            placed.centerOffset = p.rotation * (p.scale * s.center);
            c.worldRotation = s.type == ShapeType::Character ? Math::Identity() : p.rotation;
        }
        const Vector3 a = c.core.a;
        const Vector3 b = c.core.b;
        c.worldCenter = p.position + placed.centerOffset;
        if (c.core.kind == CoreKind::Segment) {
            c.core.a = c.worldCenter - placed.segmentOffset;
            c.core.b = c.worldCenter + placed.segmentOffset;
        } else {
            c.core.a = c.worldCenter;
            c.core.b = c.worldCenter;
        }
        // The centre came out the same, for example when a character with no centre offset turns:
        // bounds and grid entry are still right.
        if (c.core.a == a && c.core.b == b) {
            HoldPlacement(c, lastCenter, lastRotation);
            return;
        }
        c.bounds = ShapeBounds(c.core);
        UpdateAabb(c);
        return;
    }

    // Sizes take the absolute scale, while the centre offset keeps the sign: with scale (-1, 1,
    // 1), a centre of (1, 0, 0) lies at x = -1 and the size does not change.
    const Vector3 scale = glm::abs(p.scale);
    placed.valid = true;
    placed.rotation = p.rotation;
    placed.scale = p.scale;
    // Scale first, then rotate, then move: at position (10, 0, 0), unrotated, with scale 2, a
    // centre of (0, 1, 0) ends up at (10, 2, 0).
    placed.centerOffset = p.rotation * (p.scale * s.center);
    placed.segmentOffset = Vector3(0.0f);
    c.worldCenter = p.position + placed.centerOffset;
    c.worldRotation = p.rotation;

    Core core;
    Vector3 dims{0.0f};
    switch (s.type) {
        case ShapeType::Box: {
            const Vector3 half = s.size * scale * 0.5f;
            core = Core::Box(c.worldCenter, c.worldRotation, half);
            dims = half;
            break;
        }
        case ShapeType::Sphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
            // scale (1, 3, 2) becomes 1.5.
            const float radius = s.radius * std::max({scale.x, scale.y, scale.z});
            core = Core::Sphere(c.worldCenter, radius);
            dims = {radius, 0.0f, 0.0f};
            break;
        }
        case ShapeType::Capsule: {
            const int axis = s.direction;
            // The radius follows the larger of the two axes across the capsule. For direction 1
            // these are z and x: with radius 0.5, height 2 and scale (1, 2, 3), the radius is 1.5,
            // the height 4 and the half segment 4 / 2 - 1.5 = 0.5.
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = s.radius * across;
            const float height = s.height * scale[axis];
            // The height includes both round ends. If it is less than twice the radius, the
            // segment shrinks to a point and the capsule becomes a ball.
            const float halfSegment = std::max(0.0f, height * 0.5f - radius);
            Vector3 local{0.0f};
            local[axis] = 1.0f;
            placed.segmentOffset = (c.worldRotation * local) * halfSegment;
            core = Core::Capsule(c.worldCenter - placed.segmentOffset, c.worldCenter + placed.segmentOffset,
                                 radius);
            // The axis is part of the compared sizes, because the same capsule along another axis
            // needs another Bullet shape class.
            dims = {radius, halfSegment, static_cast<float>(axis)};
            break;
        }
        case ShapeType::Character: {
            // Characters stand upright, so only the x and z scales widen them. Radius 0.5 and
            // height 2 at scale 1 give a segment from 0.5 below the centre to 0.5 above it.
            const float radius = s.radius * std::max(scale.x, scale.z);
            const float height = s.height * scale.y;
            const float halfSegment = std::max(0.0f, height * 0.5f - radius);
            placed.segmentOffset = {0.0f, halfSegment, 0.0f};
            // Set after the centre offset was worked out with the real rotation: turning still
            // carries an off-centre character around its position but does not tilt it.
            c.worldRotation = Math::Identity();
            core = Core::Capsule(c.worldCenter - placed.segmentOffset, c.worldCenter + placed.segmentOffset,
                                 radius);
            dims = {radius, halfSegment, 1.0f};
            break;
        }
    }

    const int type = static_cast<int>(s.type);
    // The Bullet shape depends only on kind and sizes, so moving or turning a collider keeps it. A
    // new collider has builtType -1, which differs from every kind.
    const bool rebuild = !c.btShape || c.builtType != type || c.builtDims != dims;
    const bool same = core == c.core;
    c.core = core;
    // A character turning in place, or a collider set to where it already is, changes nothing
    // that Bullet or the grid hold.
    if (!rebuild && same) {
        HoldPlacement(c, lastCenter, lastRotation);
        return;
    }
    // The order matters: RebuildShape reads the core set above, and UpdateAabb passes on these
    // bounds.
    c.bounds = ShapeBounds(c.core);
    if (rebuild) {
        RebuildShape(c);
        c.builtType = type;
        c.builtDims = dims;
    }
    UpdateAabb(c);
}

// Makes the Bullet counterpart of the core. The shape holds sizes only; the place comes from the
// object's transform or, for attached colliders, from localToBody.
void PhysicsWorld::Impl::RebuildShape(ColliderRecord& c) {
    std::unique_ptr<btCollisionShape> shape;
    switch (c.core.kind) {
        case CoreKind::Box:
            shape = std::make_unique<btBoxShape>(ToBt(glm::max(c.core.half, Vector3(MIN_EXTENT))));
            break;
        case CoreKind::Point:
            shape = std::make_unique<btSphereShape>(std::max(c.core.radius, MIN_EXTENT));
            break;
        case CoreKind::Segment: {
            const float radius = std::max(c.core.radius, MIN_EXTENT);
            // Bullet's capsule length is the distance between the centres of its round ends, so a
            // half segment of 0.5 gives 1, not the full height.
            const float length = glm::length(c.core.b - c.core.a);
            // A character's core always runs along y, whatever direction its shape parameters
            // name.
            const int axis = c.shape.type == ShapeType::Capsule ? c.shape.direction : 1;
            if (axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(radius, length);
            } else if (axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(radius, length);
            } else {
                shape = std::make_unique<btCapsuleShape>(radius, length);
            }
            break;
        }
    }
    if (c.inBroadphase) {
        // Contact algorithms cached for the old shape must not outlive it.
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(),
                                                                   dispatcher.get());
    }
    c.object->setCollisionShape(shape.get());
    // After the swap the local pointer owns the old shape, which is freed on return, when the
    // object already uses the new one.
    std::swap(c.btShape, shape);
    // The body's compound refers to the shape by pointer and must be refilled before the next
    // simulation.
    if (c.body != NONE) bodies[c.body].compoundDirty = true;
}

void PhysicsWorld::Impl::UpdateAabb(ColliderRecord& c) {
    // Outside the broadphase Bullet never reads the object: it is placed as it enters.
    if (!c.inBroadphase) return;
    // The grid gets the new box at once, so queries see a move immediately, while Bullet's box and
    // transform may wait until a pair needs them.
    grid.Set(IndexOf(c), c.layer, c.bounds.min(), c.bounds.max(), c.sequence);
    // Outside pairs Bullet never reads where a collider is: a crowd that walks past every body
    // is placed only where it meets one, and its boxes are handed over there too. What it is
    // to get is kept here, as the collider moves, while the record is at hand (a character
    // moves and turns every frame; a pass over the moved ones at the step would fetch each
    // record again). Until its first box, a proxy is filed by the box Bullet made for it in
    // the pair broadphase's own grid, which searches rather than the host's: that one goes at
    // once.
    c.movedAt = steps;
    c.transformStale = true;
    c.bulletHeld = false;  // the object is to take where the collider is at the step
    if (!c.boxHandedOver) {
        HandOverBox(c);
        return;
    }
    // The count always equals the number of raised flags, which lets HandOverPairedBoxes return
    // early. Flag and count must change together.
    if (!c.boxStale) {
        c.boxStale = true;
        ++staleBoxes;
    }
}

// Handles a change that left the core as it was, such as a turn in place. If the collider last
// moved before the latest step and Bullet's object has not caught up, the object is to get the
// placement of that step, not the newer turn. Moved at step count 5 and turned at 6, it keeps the
// placement from before the turn; moved and turned both at 5, it takes the latest.
void PhysicsWorld::Impl::HoldPlacement(ColliderRecord& c, const Vector3& center, const Quaternion& rotation) {
    if (!c.transformStale || c.bulletHeld || c.movedAt == steps) return;
    if (SameBits(center, c.worldCenter) && SameBits(rotation, c.worldRotation)) return;
    c.bulletCenter = center;
    c.bulletRotation = rotation;
    c.bulletHeld = true;
}

// Needs a collider that is in the broadphase, since it goes through its proxy slot.
void PhysicsWorld::Impl::HandOverBox(ColliderRecord& c) {
    if (c.boxStale) {
        c.boxStale = false;
        --staleBoxes;
    }
    c.boxHandedOver = true;
    // The exact box, grown as Bullet grows the boxes it computes, so that contacts are found
    // before shapes touch.
    const btVector3 grow(ContactGrowth(), ContactGrowth(), ContactGrowth());
    // With Bullet's default threshold of 0.02, a box from 0 to 1 is handed over as -0.02 to 1.02.
    broadphase->setAabb(broadphase->ProxyAt(c.proxySlot), ToBt(c.bounds.min()) - grow,
                        ToBt(c.bounds.max()) + grow, dispatcher.get());
}

// Calls visit for each collider side of each pair and skips the bodies. A collider in several
// pairs comes up several times, so visit must be harmless when repeated; both callers test a stale
// flag that the first visit clears.
template <typename Visit>
void PhysicsWorld::Impl::ForEachPairedCollider(btOverlappingPairCache& pairs, Visit&& visit) {
    btBroadphasePairArray& array = pairs.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        for (const btBroadphaseProxy* proxy : {array[i].m_pProxy0, array[i].m_pProxy1}) {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() != ColliderObject) continue;
            visit(colliders[static_cast<std::size_t>(object->getUserIndex())]);
        }
    }
}

// Brings the boxes of colliders in existing pairs up to date, so that pairs that have moved apart
// can be recognised. Colliders not yet in a pair get theirs in GatherPassive, when something comes
// near.
void PhysicsWorld::Impl::HandOverPairedBoxes() {
    if (staleBoxes == 0) return;
    ForEachPairedCollider(*broadphase->getOverlappingPairCache(), [this](ColliderRecord& c) {
        if (c.boxStale) HandOverBox(c);
    });
}

// Uses the held placement if HoldPlacement kept one, otherwise the present one. The interpolation
// transform is set alike, so no earlier placement remains in the object.
void PhysicsWorld::Impl::PlaceObject(ColliderRecord& c) {
    c.object->setWorldTransform(c.bulletHeld ? ToTransform(c.bulletCenter, c.bulletRotation)
                                             : ToTransform(c.worldCenter, c.worldRotation));
    c.transformStale = false;
    c.bulletHeld = false;
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
}

// Reached from the broadphase through BroadphaseHost, so that contact solving reads current
// transforms without placing every collider that moved.
void PhysicsWorld::Impl::PlacePairedObjects(btOverlappingPairCache& pairs) {
    ForEachPairedCollider(pairs, [this](ColliderRecord& c) {
        if (c.transformStale) PlaceObject(c);
    });
}

void PhysicsWorld::Impl::GatherPassive(const btVector3& min, const btVector3& max,
                                       const btBroadphaseProxy* starter, std::vector<std::uint32_t>& slots) {
    // Without a body as starter, every layer is searched and nothing is left out by kind or group.
    std::uint32_t layers = 0xFFFFFFFFu;
    std::uint64_t group = 0;
    const auto* object =
        starter != nullptr ? static_cast<const btCollisionObject*>(starter->m_clientObject) : nullptr;
    const bool body = object != nullptr && object->getUserIndex2() == BodyObject;
    if (body) {
        // What the pair filter lets through: only a dynamic body with a solid shape pairs with
        // colliders, and only with solid ones that are not attached to a body, on the layers its
        // own collides with, outside its group.
        const BodyRecord& b = bodies[static_cast<std::size_t>(object->getUserIndex())];
        if (!b.alive || !b.hasSolidShape || b.properties.isKinematic) return;
        // Keeps the layers that the body's layer collides with and that hold at least one pairable
        // collider. With layer 8 ignored and pairable colliders on 0, 8 and 9, that leaves 0 and
        // 9; if nothing is left, the grid search is saved.
        layers = ~ignored[static_cast<std::size_t>(b.properties.layer)] & pairableLayers;
        if (layers == 0) return;
        group = b.properties.group;
    }
    // The proxies' boxes are the grid's grown by the contact threshold, rounded differently and
    // without the grid's pad: a little more than the threshold finds all of them at any size.
    const float largest = std::max({std::abs(min.x()), std::abs(min.y()), std::abs(min.z()),
                                    std::abs(max.x()), std::abs(max.y()), std::abs(max.z())});
    // The margin grows with the coordinates, as float rounding does: at 1000 it is the threshold
    // plus 0.002.
    const Vector3 reach(ContactGrowth() + 1e-3f + largest * 1e-6f);
    grid.Query(FromBt(min) - reach, FromBt(max) + reach, layers, [&](std::uint32_t index, std::uint64_t) {
        ColliderRecord& c = colliders[index];
        if (body && (c.isTrigger || c.body != NONE || (group != 0 && c.group == group))) return;
        // The stale box must be handed over before the slot is passed on, or the broadphase would
        // test the box of an earlier place.
        if (c.boxStale) HandOverBox(c);
        slots.push_back(c.proxySlot);
    });
}

// Makes broadphase membership match alive and enabled. A collider that is already in is left
// untouched, so a changed layer, trigger state or attachment takes effect only through Readmit.
void PhysicsWorld::Impl::RefreshBroadphase(ColliderRecord& c) {
    const bool wanted = c.alive && c.enabled;
    if (wanted && !c.inBroadphase) {
        int flags = c.IsCharacter() || c.body != NONE ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                      : btCollisionObject::CF_STATIC_OBJECT;
        // Triggers and attached colliders must not push anything: triggers only report, and an
        // attached collider's contacts belong to its body.
        if (c.isTrigger || c.body != NONE) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        // With forced box updates off, Bullet recomputes boxes only for active objects. Sleeping
        // colliders therefore keep the boxes handed over by this module.
        c.object->setActivationState(ISLAND_SLEEPING);
        // Bullet takes the first box from the object's transform.
        c.bulletHeld = false;
        PlaceObject(c);
        c.movedAt = steps - 1;  // placed: turning in place from here on leaves Bullet's placement
        // Only bodies pair: a collider's proxy belongs to a group that only body proxies accept,
        // which lets the pair filter turn the many collider-collider overlaps of a crowd away
        // without looking anything up.
        world->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::DefaultFilter);
        c.proxySlot = PairBroadphase::SlotOf(c.object->getBroadphaseHandle());
        c.inBroadphase = true;
        if (!c.isTrigger && c.body == NONE) {
            // Remembers the layer that was counted. SetColliderLayer changes the layer before the
            // collider leaves, so the count could not be taken back from c.layer.
            c.pairableLayer = c.layer;
            // The layer's bit is set when its first pairable collider arrives and cleared when the
            // last one leaves.
            if (pairable[c.layer]++ == 0) pairableLayers |= 1u << static_cast<unsigned>(c.layer);
        }
        grid.Set(IndexOf(c), c.layer, c.bounds.min(), c.bounds.max(), c.sequence);
    } else if (!wanted) {
        LeaveBroadphase(c);
    }
}

// Undoes what RefreshBroadphase did: Bullet's proxy, the stale-box count, the layer count and the
// grid entry. Calling it twice is harmless.
void PhysicsWorld::Impl::LeaveBroadphase(ColliderRecord& c) {
    if (!c.inBroadphase) return;
    world->removeCollisionObject(c.object.get());
    c.inBroadphase = false;
    if (c.boxStale) {
        c.boxStale = false;
        --staleBoxes;
    }
    c.boxHandedOver = false;  // the next proxy starts with a box of Bullet's
    if (c.pairableLayer >= 0) {
        if (--pairable[c.pairableLayer] == 0)
            pairableLayers &= ~(1u << static_cast<unsigned>(c.pairableLayer));
        // -1 marks a collider that is in no layer count, so that it is not subtracted again.
        c.pairableLayer = -1;
    }
    grid.Remove(IndexOf(c));
}

// The way to apply a change that is fixed on entry: collision flags, layer count, grid layer and
// the filter's verdict on each pair. A disabled collider leaves and stays out.
void PhysicsWorld::Impl::Readmit(ColliderRecord& c) {
    LeaveBroadphase(c);
    RefreshBroadphase(c);
}

// The slot may have belonged to another collider, so the fields are set anew here, except the
// generation, which makes the new handle differ from the old ones.
ColliderHandle PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    Impl& impl = *_impl;
    const std::uint32_t index = Allocate(impl.colliders, impl.freeColliders);
    impl.ReserveForColliders();
    ColliderRecord& c = impl.colliders[index];
    c.alive = true;
    // Slots are reused, so the index says nothing about age; this number gives the creation order
    // used for sorting. Bodies draw from the same counter.
    c.sequence = impl.nextSequence++;
    c.shape = Sanitize(desc.shape);
    c.pose = Sanitize(desc.pose);
    c.layer = ValidLayer(desc.layer);
    // A character is never a trigger, whatever the description asks; SetColliderTrigger keeps to
    // the same rule.
    c.isTrigger = desc.shape.type == ShapeType::Character ? false : desc.isTrigger;
    c.enabled = desc.enabled;
    c.group = desc.group;
    c.owner = desc.owner;
    c.character = CharacterParams{};
    c.body = NONE;
    c.builtType = -1;
    c.placement.valid = false;
    c.transformStale = false;
    c.bulletHeld = false;
    c.pairableLayer = -1;
    c.btShape.reset();
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(static_cast<int>(index));
    c.object->setUserIndex2(ColliderObject);
    c.inBroadphase = false;
    // Must run before the collider enters the broadphase, because Bullet needs a shape to add the
    // object. UpdateAabb returns early here, and RefreshBroadphase files the box.
    impl.UpdateCore(c);
    impl.RefreshBroadphase(c);
    ++impl.liveColliders;
    if (c.isTrigger) impl.triggersDirty = true;
    return {index, c.generation};
}

void PhysicsWorld::DestroyCollider(ColliderHandle handle) {
    Impl& impl = *_impl;
    ColliderRecord* c = impl.Find(handle);
    if (c == nullptr) return;
    // Detach readmits the collider and so needs its Bullet object; it has to come before the
    // object leaves the world and is freed.
    if (c->body != NONE) impl.Detach(*c, handle.index);
    impl.LeaveBroadphase(*c);
    c->object.reset();
    c->btShape.reset();
    c->alive = false;
    c->owner = nullptr;
    Retire(c->generation);
    impl.freeColliders.push_back(handle.index);
    --impl.liveColliders;
    // Set for solid colliders too: the trigger list holds slot numbers, and a reused slot must not
    // be judged by a list made for its former collider.
    impl.triggersDirty = true;
}

bool PhysicsWorld::IsValid(ColliderHandle collider) const { return _impl->Find(collider) != nullptr; }

Collider* PhysicsWorld::Owner(ColliderHandle collider) const {
    const ColliderRecord* c = _impl->Find(collider);
    return c != nullptr ? c->owner : nullptr;
}

void PhysicsWorld::SetColliderPose(ColliderHandle handle, const Pose& pose) {
    Impl& impl = *_impl;
    ColliderRecord* c = impl.Find(handle);
    if (c == nullptr) return;
    const Pose next = Sanitize(pose);
    // Everything the record holds follows from its pose and shape: the same pose again changes
    // nothing (the common case for a mover, whose object was set to where the mover left it).
    // An attached collider still takes its placement relative to the body, which may have moved.
    if (c->body == NONE && SameBits(next, c->pose)) return;
    c->pose = next;
    impl.UpdateCore(*c);
    if (c->body != NONE) {
        BodyRecord& body = impl.bodies[c->body];
        const btTransform bodyTransform = body.rigidBody->getWorldTransform();
        const Quaternion bodyRotation = FromBt(bodyTransform.getRotation());
        const Vector3 bodyPosition = FromBt(bodyTransform.getOrigin());
        const Quaternion inverse = glm::inverse(bodyRotation);
        // The pose in the body's frame, from which MoveAttachedColliders later rebuilds it: a
        // collider at (5, 1, 0) on an unrotated body at (5, 0, 0) gets (0, 1, 0).
        c->relativePosition = inverse * (c->pose.position - bodyPosition);
        c->relativeRotation = inverse * c->pose.rotation;
        // Unlike the relative pose, this places the shape's own centre, offset included, as the
        // child transform in the compound.
        const btTransform local = bodyTransform.inverse() * ToTransform(c->worldCenter, c->worldRotation);
        // The tolerance keeps rounding noise from rebuilding the compound, which would take the
        // body out of the world and drop its contacts.
        if (!NearlySame(local, c->localToBody)) {
            c->localToBody = local;
            body.compoundDirty = true;
        }
    }
}

Pose PhysicsWorld::GetColliderPose(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    return c != nullptr ? c->pose : Pose{};
}

void PhysicsWorld::SetColliderShape(ColliderHandle handle, const ShapeParams& shape) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr) return;
    const ShapeType type = c->shape.type;
    c->shape = Sanitize(shape);
    c->shape.type = type;  // a collider keeps its kind
    // Forces the full path in UpdateCore; the short one compares only the pose and would miss the
    // new sizes.
    c->placement.valid = false;
    _impl->UpdateCore(*c);
    if (c->body != NONE) {
        BodyRecord& body = _impl->bodies[c->body];
        const btTransform bodyTransform = body.rigidBody->getWorldTransform();
        c->localToBody = bodyTransform.inverse() * ToTransform(c->worldCenter, c->worldRotation);
        body.compoundDirty = true;
    }
}

// The layer counts in queries and trigger pairs. Solid contacts of an attached collider go by the
// body's layer instead, since the compound belongs to the body.
void PhysicsWorld::SetColliderLayer(ColliderHandle handle, int layer) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || c->layer == ValidLayer(layer)) return;
    c->layer = ValidLayer(layer);
    _impl->Readmit(*c);
}

void PhysicsWorld::SetColliderTrigger(ColliderHandle handle, bool isTrigger) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || c->IsCharacter() || c->isTrigger == isTrigger) return;
    c->isTrigger = isTrigger;
    _impl->triggersDirty = true;
    // The compound holds only solid colliders, so becoming a trigger removes the shape from it and
    // the reverse adds it.
    if (c->body != NONE) _impl->bodies[c->body].compoundDirty = true;
    _impl->Readmit(*c);
}

// A disabled trigger stays in the trigger list and is skipped there. Its pairs are forgotten at
// the next step, so touching colliders raise a new enter once it is back on.
void PhysicsWorld::SetColliderEnabled(ColliderHandle handle, bool enabled) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || c->enabled == enabled) return;
    c->enabled = enabled;
    if (c->body != NONE) _impl->bodies[c->body].compoundDirty = true;
    // UpdateCore kept the bounds current while the collider was off, so it enters with its present
    // box.
    _impl->RefreshBroadphase(*c);
    if (enabled) _impl->UpdateAabb(*c);
}

// The lists that hold colliders or their pairs get room for every collider whenever the records
// grow (a level loading), so that queries, moves, steps and trigger passes never allocate.
void PhysicsWorld::Impl::ReserveForColliders() {
    grid.Reserve(colliders.size());  // a cell buffer for every collider there has been at once
    const std::size_t room = colliders.capacity();
    // Capacity grows only when the record list reallocates, so most creations stop here.
    if (scratchCandidates.capacity() >= room) return;
    for (auto* list : {&scratchCandidates, &scratchTriggerCandidates, &moveCandidates}) list->reserve(room);
    obstacles.reserve(room);
    triggers.reserve(room);
    scratchHits.reserve(room);
    scratchOrdered.reserve(room);
    previousPairs.reserve(room);
    currentPairs.reserve(room);
    enters.reserve(room);
}

// Treats the collider as newly created while its handle stays valid. Trigger pairs are recognised
// by sequence number, so a pair that is still touching raises its enter again at the next step.
void PhysicsWorld::RenewCollider(ColliderHandle handle) {
    Impl& impl = *_impl;
    ColliderRecord* c = impl.Find(handle);
    if (c == nullptr) return;
    c->sequence = impl.nextSequence++;
    if (c->inBroadphase)
        impl.grid.Set(impl.IndexOf(*c), c->layer, c->bounds.min(), c->bounds.max(), c->sequence);
    impl.triggersDirty = true;  // kept in creation order
}

bool PhysicsWorld::IsColliderTrigger(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    return c != nullptr && c->isTrigger;
}

bool PhysicsWorld::IsColliderEnabled(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    return c != nullptr && c->enabled;
}

int PhysicsWorld::ColliderLayer(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    return c != nullptr ? c->layer : 0;
}

Bounds PhysicsWorld::ColliderBounds(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    return c != nullptr ? c->bounds : Bounds{};
}

BodyHandle PhysicsWorld::AttachedBody(ColliderHandle handle) const {
    const ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || c->body == NONE) return {};
    return {c->body, _impl->bodies[c->body].generation};
}

void PhysicsWorld::SetCharacterParams(ColliderHandle handle, const CharacterParams& params) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || !c->IsCharacter()) return;
    c->character.skinWidth = std::max(0.0f, Finite(params.skinWidth, 0.08f));
    // A slope limit of 200 becomes 180, and NaN becomes 45.
    c->character.slopeLimit = std::clamp(Finite(params.slopeLimit, 45.0f), 0.0f, 180.0f);
    c->character.stepOffset = std::max(0.0f, Finite(params.stepOffset, 0.3f));
}

CharacterMoveResult PhysicsWorld::MoveCharacter(ColliderHandle handle, const Vector3& motion) {
    ColliderRecord* c = _impl->Find(handle);
    if (c == nullptr || !c->IsCharacter()) return {};
    return _impl->Move(*c, handle.index, motion);
}

std::size_t PhysicsWorld::colliderCount() const { return _impl->liveColliders; }
std::size_t PhysicsWorld::bodyCount() const { return _impl->liveBodies; }

// ---------------------------------------------------------------------------------------------
// [SECTION] Bodies

void PhysicsWorld::Impl::ApplyBodyProperties(BodyRecord& b) {
    btRigidBody& rb = *b.rigidBody;
    const BodyProperties& p = b.properties;
    // Only the kinematic bit is replaced; the other collision flags stay as they are.
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    if (p.isKinematic) {
        // Mass 0 gives an inverse mass of 0, so contacts and forces cannot move a kinematic body.
        rb.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        // The fallback value is that of a solid ball: 0.4 * m * 0.5 * 0.5 = 0.1 * m. A zero
        // inertia would keep the body from turning at all.
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (b.hasSolidShape) {
            b.compound->calculateLocalInertia(p.mass, inertia);
        } else {
            // Bodies without solid colliders turn like a solid ball of unit diameter.
            inertia.setValue(0.1f * p.mass, 0.1f * p.mass, 0.1f * p.mass);
        }
        rb.setMassProps(p.mass, inertia);
    }
    // The world-space tensor follows from the inertia just set and the body's rotation, so it is
    // recomputed after the mass.
    rb.updateInertiaTensor();
    // Drag is applied by the step itself (see Step), not by Bullet's damping.
    rb.setDamping(0.0f, 0.0f);
    if (p.useGravity && !p.isKinematic) {
        // Without the flag, Bullet gives the body the world's gravity when it is added; with it,
        // the body keeps the value set here. Gravity is set after the mass because Bullet stores
        // it as a force.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    const RigidbodyConstraints c = p.constraints;
    rb.setLinearFactor(FactorFor(c, RigidbodyConstraints::FreezePositionX,
                                 RigidbodyConstraints::FreezePositionY,
                                 RigidbodyConstraints::FreezePositionZ));
    rb.setAngularFactor(FactorFor(c, RigidbodyConstraints::FreezeRotationX,
                                  RigidbodyConstraints::FreezeRotationY,
                                  RigidbodyConstraints::FreezeRotationZ));
    // Bodies never fall asleep, so a moved floor or a changed layer needs no wake-up call.
    rb.forceActivationState(DISABLE_DEACTIVATION);
}

// Safe to call for a body that is already in. A disabled one stays out, which lets RebuildCompound
// and IgnoreLayerCollision call this without checking.
void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& b) {
    if (b.inWorld || !b.enabled) return;
    // Flags and mass first: Bullet sorts the body into its lists as it is added.
    ApplyBodyProperties(b);
    world->addRigidBody(b.rigidBody.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    world->removeRigidBody(b.rigidBody.get());
    b.inWorld = false;
}

// Refills the compound with the body's enabled solid colliders. It runs from Step, so several
// attachments or shape changes between two steps cost one rebuild.
void PhysicsWorld::Impl::RebuildCompound(BodyRecord& b) {
    b.compoundDirty = false;
    // Out of the world first: Bullet's pairs and box of the body refer to the shape.
    RemoveBodyFromWorld(b);
    // The body keeps one compound and refills it, so that rebuilding allocates nothing once
    // the compound has held as many children.
    if (!b.compound) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
    }
    btCompoundShape& compound = *b.compound;
    // Bullet fills a removed child's place with the last child; going backwards therefore skips
    // none.
    for (int i = compound.getNumChildShapes() - 1; i >= 0; --i) compound.removeChildShapeByIndex(i);
    for (std::uint32_t index : b.colliders) {
        ColliderRecord& c = colliders[index];
        if (c.alive && c.enabled && !c.isTrigger) compound.addChildShape(c.localToBody, c.btShape.get());
    }
    // Removing children leaves the old box: measure the new children only, as a new compound would.
    compound.recalculateLocalAabb();
    b.hasSolidShape = compound.getNumChildShapes() > 0;
    // A body left without solid children goes back to the placeholder, and hasSolidShape makes the
    // pair filter turn it away.
    b.rigidBody->setCollisionShape(b.hasSolidShape ? static_cast<btCollisionShape*>(&compound)
                                                   : placeholderShape.get());
    // Adding applies the properties again, which works out the inertia from the new children.
    AddBodyToWorld(b);
}

// Carries the attached colliders along with the body. A body at (5, 0, 0), turned 90 degrees about
// y, puts a relative position of (1, 0, 0) at (5, 0, -1). The relative values do not change, so
// the compound stays valid.
void PhysicsWorld::Impl::MoveAttachedColliders(BodyRecord& b) {
    const btTransform& t = b.rigidBody->getWorldTransform();
    const Vector3 position = FromBt(t.getOrigin());
    const Quaternion rotation = FromBt(t.getRotation());
    for (std::uint32_t index : b.colliders) {
        ColliderRecord& c = colliders[index];
        c.pose.position = position + rotation * c.relativePosition;
        // Normalised each time, so that rounding in the product does not stretch the rotation step
        // after step.
        c.pose.rotation = glm::normalize(rotation * c.relativeRotation);
        UpdateCore(c);
    }
}

void PhysicsWorld::Impl::DetachAll(BodyRecord& b) {
    // Detach takes each collider off the body's list: walk the list moved out, then hand its
    // buffer back so that the body keeps its capacity.
    std::vector<std::uint32_t> attached = std::move(b.colliders);
    b.colliders.clear();
    for (std::uint32_t index : attached) Detach(colliders[index], index);
    attached.clear();
    b.colliders = std::move(attached);
}

// The collider must be attached, since its body index is used unchecked. Erasing keeps the
// remaining list in creation order.
void PhysicsWorld::Impl::Detach(ColliderRecord& c, std::uint32_t colliderIndex) {
    BodyRecord& body = bodies[c.body];
    body.colliders.erase(std::remove(body.colliders.begin(), body.colliders.end(), colliderIndex),
                         body.colliders.end());
    body.compoundDirty = true;
    // Must precede Readmit, which reads the attachment to choose the collision flags and decide
    // whether the collider can pair on its own.
    c.body = NONE;
    if (c.object) Readmit(c);
}

BodyHandle PhysicsWorld::CreateBody(const Pose& pose, const BodyProperties& properties) {
    Impl& impl = *_impl;
    const std::uint32_t index = Allocate(impl.bodies, impl.freeBodies);
    // The step's lists get room for every body here, so that filling them in Step does not
    // allocate.
    if (impl.dynamicBodies.capacity() < impl.bodies.capacity()) {
        impl.dynamicBodies.reserve(impl.bodies.capacity());
        impl.moved.reserve(impl.bodies.capacity());
    }
    BodyRecord& b = impl.bodies[index];
    b.alive = true;
    b.enabled = true;
    b.sequence = impl.nextSequence++;
    b.properties = Sanitize(properties);
    b.colliders.clear();
    b.compound.reset();
    b.hasSolidShape = false;
    b.compoundDirty = false;
    const Pose p = Sanitize(pose);
    // A new body has no colliders yet and starts with the placeholder. No motion state is given;
    // placements are read from the body itself.
    btRigidBody::btRigidBodyConstructionInfo info(b.properties.mass, nullptr, impl.placeholderShape.get());
    b.rigidBody = std::make_unique<btRigidBody>(info);
    b.rigidBody->setUserIndex(static_cast<int>(index));
    b.rigidBody->setUserIndex2(BodyObject);
    // Placed before it is added, so that Bullet's first box for the body is in the right place.
    b.rigidBody->setCenterOfMassTransform(ToTransform(p.position, p.rotation));
    b.inWorld = false;
    impl.AddBodyToWorld(b);
    ++impl.liveBodies;
    // Step rebuilds its list of dynamic bodies only when this is set.
    impl.bodiesDirty = true;
    return {index, b.generation};
}

void PhysicsWorld::DestroyBody(BodyHandle handle) {
    Impl& impl = *_impl;
    BodyRecord* b = impl.Find(handle);
    if (b == nullptr) return;
    // The colliders outlive the body: they are detached and go back to pairing on their own. This
    // needs the body record intact, so it comes first.
    impl.DetachAll(*b);
    impl.RemoveBodyFromWorld(*b);
    b->rigidBody.reset();
    b->compound.reset();
    b->colliders.clear();
    b->alive = false;
    Retire(b->generation);
    impl.freeBodies.push_back(handle.index);
    --impl.liveBodies;
    impl.bodiesDirty = true;
}

bool PhysicsWorld::IsValid(BodyHandle body) const { return _impl->Find(body) != nullptr; }

// Keeps the record, its generation and the Bullet body, so the handle stays valid for EnableBody.
// The colliders are detached and do not come back by themselves; AttachCollider must be called
// again.
void PhysicsWorld::DisableBody(BodyHandle handle) {
    Impl& impl = *_impl;
    BodyRecord* b = impl.Find(handle);
    if (b == nullptr || !b->enabled) return;
    impl.DetachAll(*b);
    impl.RemoveBodyFromWorld(*b);
    b->enabled = false;
    impl.bodiesDirty = true;
}

void PhysicsWorld::EnableBody(BodyHandle handle, const Pose& pose, const BodyProperties& properties) {
    Impl& impl = *_impl;
    BodyRecord* b = impl.Find(handle);
    if (b == nullptr || b->enabled) return;
    // What CreateBody makes: a new place in the creation order, at rest, nothing pending.
    b->enabled = true;
    b->sequence = impl.nextSequence++;
    b->properties = Sanitize(properties);
    const Pose p = Sanitize(pose);
    btRigidBody& rb = *b->rigidBody;
    rb.setCenterOfMassTransform(ToTransform(p.position, p.rotation));
    rb.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    // Forces added before the body was disabled would otherwise act in its first step back.
    rb.clearForces();
    rb.setDeactivationTime(0.0f);
    rb.forceActivationState(ACTIVE_TAG);
    impl.AddBodyToWorld(*b);
    impl.bodiesDirty = true;
}

// A body handle that is no longer valid detaches the collider. Attaching it again to the same body
// changes nothing, and characters are refused.
void PhysicsWorld::AttachCollider(ColliderHandle collider, BodyHandle body) {
    Impl& impl = *_impl;
    ColliderRecord* c = impl.Find(collider);
    if (c == nullptr || c->IsCharacter()) return;
    BodyRecord* b = impl.Find(body);
    if (c->body != NONE) {
        if (b != nullptr && c->body == body.index) return;
        impl.Detach(*c, collider.index);
    }
    if (b == nullptr) return;
    c->body = body.index;
    const btTransform bodyTransform = b->rigidBody->getWorldTransform();
    const Quaternion inverse = glm::inverse(FromBt(bodyTransform.getRotation()));
    c->relativePosition = inverse * (c->pose.position - FromBt(bodyTransform.getOrigin()));
    c->relativeRotation = inverse * c->pose.rotation;
    c->localToBody = bodyTransform.inverse() * ToTransform(c->worldCenter, c->worldRotation);
    auto& list = b->colliders;
    // Keeps the list in the colliders' creation order, so the compound's children do not depend on
    // the order of the attach calls.
    const auto at =
        std::lower_bound(list.begin(), list.end(), collider.index, [&impl](std::uint32_t a, std::uint32_t x) {
            return impl.colliders[a].sequence < impl.colliders[x].sequence;
        });
    list.insert(at, collider.index);
    b->compoundDirty = true;
    // From here on the collider's own object is kinematic and without response, and it no longer
    // counts as pairable; solid contacts come through the body's compound.
    impl.Readmit(*c);
}

void PhysicsWorld::SetBodyProperties(BodyHandle handle, const BodyProperties& properties) {
    Impl& impl = *_impl;
    BodyRecord* b = impl.Find(handle);
    if (b == nullptr) return;
    const BodyProperties next = Sanitize(properties);
    // Kind, layer and group decide which pairs were admitted, so a change in one of them needs the
    // body taken out and added again. Mass, drag, gravity and constraints are applied in place.
    const bool readd = next.isKinematic != b->properties.isKinematic || next.layer != b->properties.layer ||
                       next.group != b->properties.group;
    if (next.isKinematic != b->properties.isKinematic) impl.bodiesDirty = true;
    // Taken out before the new properties are stored and added after, so that the filter judges
    // the body's new pairs by the new values.
    if (readd) impl.RemoveBodyFromWorld(*b);
    b->properties = next;
    if (readd) {
        impl.AddBodyToWorld(*b);
    } else {
        impl.ApplyBodyProperties(*b);
    }
}

void PhysicsWorld::SetBodyPose(BodyHandle handle, const Vector3& position, const Quaternion& rotation) {
    Impl& impl = *_impl;
    BodyRecord* b = impl.Find(handle);
    if (b == nullptr) return;
    const btTransform t = ToTransform(Finite(position, Math::ZERO), FiniteRotation(rotation));
    if (b->properties.isKinematic) {
        // Kinematic bodies keep their previous placement as the interpolation start, so Bullet
        // derives the velocity with which they push dynamic bodies.
        b->rigidBody->setWorldTransform(t);
    } else {
        b->rigidBody->setCenterOfMassTransform(t);
    }
    // Refreshes Bullet's box for the body at once; the attached colliders follow below, so queries
    // see the new place before the next step.
    if (b->inWorld) impl.world->updateSingleAabb(b->rigidBody.get());
    impl.MoveAttachedColliders(*b);
}

Pose PhysicsWorld::GetBodyPose(BodyHandle handle) const {
    const BodyRecord* b = _impl->Find(handle);
    if (b == nullptr) return {};
    const btTransform& t = b->rigidBody->getWorldTransform();
    return {FromBt(t.getOrigin()), glm::normalize(FromBt(t.getRotation())), Math::ONE};
}

Vector3 PhysicsWorld::GetBodyVelocity(BodyHandle handle) const {
    const BodyRecord* b = _impl->Find(handle);
    return b != nullptr ? FromBt(b->rigidBody->getLinearVelocity()) : Math::ZERO;
}

// The linear factor zeroes frozen axes: with y frozen, (1, 2, 3) becomes (1, 0, 3).
void PhysicsWorld::SetBodyVelocity(BodyHandle handle, const Vector3& velocity) {
    BodyRecord* b = _impl->Find(handle);
    if (b == nullptr) return;
    b->rigidBody->setLinearVelocity(ToBt(Finite(velocity, Math::ZERO)) * b->rigidBody->getLinearFactor());
}

Vector3 PhysicsWorld::GetBodyAngularVelocity(BodyHandle handle) const {
    const BodyRecord* b = _impl->Find(handle);
    return b != nullptr ? FromBt(b->rigidBody->getAngularVelocity()) : Math::ZERO;
}

void PhysicsWorld::SetBodyAngularVelocity(BodyHandle handle, const Vector3& velocity) {
    BodyRecord* b = _impl->Find(handle);
    if (b == nullptr) return;
    b->rigidBody->setAngularVelocity(ToBt(Finite(velocity, Math::ZERO)) * b->rigidBody->getAngularFactor());
}

// A kinematic body ignores forces. Bullet applies the linear factor itself when a force is added,
// so only the two modes that write the velocity multiply by it here.
void PhysicsWorld::AddBodyForce(BodyHandle handle, const Vector3& force, ForceMode mode) {
    BodyRecord* b = _impl->Find(handle);
    if (b == nullptr || b->properties.isKinematic) return;
    const btVector3 f = ToBt(Finite(force, Math::ZERO));
    btRigidBody& rb = *b->rigidBody;
    const float mass = b->properties.mass;
    switch (mode) {
        // Forces accumulate until the next step integrates them (v += F * dt / m) and clears them.
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass because the step divides by it again: 3 on a body of mass 2
            // adds a force of 6 and speeds it up by 3 * dt.
            rb.applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            // Acts at once: an impulse of 10 on mass 2 adds 5 to the velocity.
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor() / mass);
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
            break;
    }
}

void PhysicsWorld::AddBodyTorque(BodyHandle handle, const Vector3& torque, ForceMode mode) {
    BodyRecord* b = _impl->Find(handle);
    if (b == nullptr || b->properties.isKinematic) return;
    const btVector3 t = ToBt(Finite(torque, Math::ZERO));
    btRigidBody& rb = *b->rigidBody;
    // Takes the place that 1 / mass has for forces, but as a matrix in world space, since a body
    // may turn more easily about one axis than another.
    const btMatrix3x3& invInertia = rb.getInvInertiaTensorWorld();
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // The torque that yields angular acceleration t, whatever the shape: the step
            // multiplies by the inverse inertia and cancels this factor.
            rb.applyTorque(invInertia.inverse() * t);
            break;
        case ForceMode::Impulse:
            rb.setAngularVelocity(rb.getAngularVelocity() + (invInertia * t) * rb.getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Step and trigger pairs

void PhysicsWorld::Step(float dt) {
    Impl& impl = *_impl;
    // Cleared even when dt is refused, so that both results describe this call alone. Spans handed
    // out after an earlier step are no longer valid.
    impl.enters.clear();
    impl.moved.clear();
    // A zero, negative or non-finite dt skips the simulation, but trigger pairs are still
    // searched, so colliders moved by hand raise their enters.
    if (std::isfinite(dt) && dt > 0.0f) {
        // Counted before the simulation: moves made after this step carry the new number, which is
        // how HoldPlacement tells them from earlier ones.
        ++impl.steps;
        impl.HandOverPairedBoxes();
        for (BodyRecord& b : impl.bodies) {
            // Rebuilt before the simulation, so that contacts use the colliders now attached.
            if (b.alive && b.compoundDirty) impl.RebuildCompound(b);
        }
        if (impl.bodiesDirty) {
            impl.dynamicBodies.clear();
            for (std::uint32_t i = 0; i < impl.bodies.size(); ++i) {
                const BodyRecord& b = impl.bodies[i];
                if (b.alive && b.enabled && !b.properties.isKinematic) impl.dynamicBodies.push_back(i);
            }
            // Reused slots break the index order: a body made later in slot 0 is younger than the
            // one in slot 1. Sorting keeps MovedBodies in creation order.
            std::sort(impl.dynamicBodies.begin(), impl.dynamicBodies.end(),
                      [&impl](std::uint32_t a, std::uint32_t b) {
                          return impl.bodies[a].sequence < impl.bodies[b].sequence;
                      });
            impl.bodiesDirty = false;
        }
        // Drag: each step scales the velocity by max(0, 1 - drag * dt) before forces apply.
        for (std::uint32_t index : impl.dynamicBodies) {
            BodyRecord& b = impl.bodies[index];
            btRigidBody& rb = *b.rigidBody;
            if (b.properties.drag > 0.0f) {
                // Drag 0.5 with dt 0.02 keeps 0.99 of the velocity. Drag 100 would give -1; the
                // lower limit of 0 stops the body instead of reversing it.
                rb.setLinearVelocity(rb.getLinearVelocity() * std::max(0.0f, 1.0f - b.properties.drag * dt));
            }
            if (b.properties.angularDrag > 0.0f) {
                rb.setAngularVelocity(rb.getAngularVelocity() *
                                      std::max(0.0f, 1.0f - b.properties.angularDrag * dt));
            }
        }
        // With 0 substeps Bullet simulates exactly one step of length dt and does not split it or
        // carry a remainder over.
        impl.world->stepSimulation(dt, 0, dt);
        for (std::uint32_t index : impl.dynamicBodies) {
            BodyRecord& b = impl.bodies[index];
            // Attached colliders follow before the trigger search below, which tests their cores
            // at the new place.
            impl.MoveAttachedColliders(b);
            impl.moved.push_back({index, b.generation});
        }
    }
    impl.FindTriggerPairs();
}

std::span<const TriggerPair> PhysicsWorld::TriggerEnters() const { return _impl->enters; }
std::span<const BodyHandle> PhysicsWorld::MovedBodies() const { return _impl->moved; }

// Finds all touching pairs that include a trigger and reports those that were not touching at the
// last search. It works on the records' own cores and the grid, not on Bullet's contacts, so pairs
// that Bullet never forms, such as a trigger and a static collider, count too.
void PhysicsWorld::Impl::FindTriggerPairs() {
    if (triggersDirty) {
        triggers.clear();
        for (std::uint32_t i = 0; i < colliders.size(); ++i) {
            if (colliders[i].alive && colliders[i].isTrigger) triggers.push_back(i);
        }
        // Age decides which of two triggers reports their pair, and slot numbers do not show age.
        std::sort(triggers.begin(), triggers.end(), [this](std::uint32_t a, std::uint32_t b) {
            return colliders[a].sequence < colliders[b].sequence;
        });
        triggersDirty = false;
    }

    currentPairs.clear();
    for (std::uint32_t t : triggers) {
        const ColliderRecord& trigger = colliders[t];
        if (!trigger.enabled || !trigger.inBroadphase) continue;
        GatherAabb(trigger.bounds.min(), trigger.bounds.max(), scratchTriggerCandidates);
        for (const Candidate& candidate : scratchTriggerCandidates) {
            if (candidate.index == t) continue;
            const ColliderRecord& other = colliders[candidate.index];
            if (!other.alive || !other.enabled || !other.inBroadphase) continue;
            // Two triggers: the older one's pass reports the pair.
            if (other.isTrigger && other.sequence < trigger.sequence) continue;
            if (trigger.group != 0 && trigger.group == other.group) continue;
            // Colliders of the same body move together and do not trigger each other.
            if (trigger.body != NONE && trigger.body == other.body) continue;
            if (!LayersCollide(trigger.layer, other.layer)) continue;
            // The cheap box test runs first; only boxes that touch are worth the exact test.
            if (!trigger.bounds.Intersects(other.bounds) || !Overlap(trigger.core, other.core)) continue;
            PairKey key;
            // The older collider always comes first, so a pair has the same key whichever side is
            // the trigger.
            if (trigger.sequence < other.sequence) {
                key = {trigger.sequence, other.sequence, HandleOf(t), HandleOf(candidate.index)};
            } else {
                key = {other.sequence, trigger.sequence, HandleOf(candidate.index), HandleOf(t)};
            }
            currentPairs.push_back(key);
        }
    }
    const auto less = [](const PairKey& a, const PairKey& b) {
        return a.firstSequence != b.firstSequence ? a.firstSequence < b.firstSequence
                                                  : a.secondSequence < b.secondSequence;
    };
    // Both lists must be sorted for the walk below. Passes run by trigger age, but a key may begin
    // with an older solid collider, so the pairs do not come out in order.
    std::sort(currentPairs.begin(), currentPairs.end(), less);

    enters.clear();
    auto previous = previousPairs.begin();
    // Walks both sorted lists side by side. With previous pairs (1, 2) and (3, 4) and current
    // pairs (1, 2) and (2, 5), the first is known and (2, 5) is a new enter; (3, 4) has ended and
    // is dropped without notice.
    for (const PairKey& pair : currentPairs) {
        while (previous != previousPairs.end() && less(*previous, pair)) ++previous;
        const bool known = previous != previousPairs.end() && !less(pair, *previous);
        if (!known) enters.push_back({pair.first, pair.second});
    }
    // The current pairs become the ones to compare with next time, and the two buffers trade
    // places without copying or allocating.
    std::swap(previousPairs, currentPairs);
}

}  // namespace Platform
