#include "platform/physics/detail/capsule_box_algorithm.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <limits>

#include "platform/physics/detail/world_impl.hpp"

namespace Platform::PhysicsDetail {

namespace {

// Closer than this, the segment's closest point lies in the box and gives no direction.
constexpr float CORE_CONTACT = 1e-6f;

struct Contact {
    Vector3 normalOnBox{0.0f};  // unit, from the box toward the capsule
    Vector3 pointOnBox{0.0f};
    float depth = 0.0f;  // negative when the shapes overlap
};

// The segment reaches into the box: out through the face that needs the shortest way out.
Contact DeepContact(const Vector3& a, const Vector3& b, float radius, const Core& box) {
    const Quaternion inverse = glm::inverse(box.rotation);
    const Vector3 la = inverse * (a - box.a);
    const Vector3 lb = inverse * (b - box.a);
    Contact best;
    float shortest = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {1.0f, -1.0f}) {
            // The end of the segment deepest below this face, and how far the capsule's surface
            // reaches past the face there.
            const bool aDeeper = sign * la[axis] <= sign * lb[axis];
            const Vector3& deepest = aDeeper ? la : lb;
            const float out = box.half[axis] + radius - sign * deepest[axis];
            if (out >= shortest) continue;
            shortest = out;
            Vector3 local = deepest;
            local[axis] = sign * box.half[axis];
            Vector3 normal{0.0f};
            normal[axis] = sign;
            best = {box.rotation * normal, box.a + box.rotation * local, -out};
        }
    }
    return best;
}

}  // namespace

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(info, body0, body1), _swapped(swapped) {
    const btCollisionObject* capsule = swapped ? body1->getCollisionObject() : body0->getCollisionObject();
    const btCollisionObject* box = swapped ? body0->getCollisionObject() : body1->getCollisionObject();
    // The manifold is always (capsule, box): the points handed to it lie on the box.
    if (m_dispatcher->needsCollision(capsule, box)) _manifold = m_dispatcher->getNewManifold(capsule, box);
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (_manifold != nullptr) m_dispatcher->releaseManifold(_manifold);
}

void CapsuleBoxAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (_manifold != nullptr) manifolds.push_back(_manifold);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                           btManifoldResult* result) {
    if (_manifold == nullptr) return;
    const btCollisionObjectWrapper* capsuleWrap = _swapped ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = _swapped ? body0 : body1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    result->setPersistentManifold(_manifold);

    const btTransform& capsuleTransform = capsuleWrap->getWorldTransform();
    const btVector3 axis =
        capsuleTransform.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const Vector3 a = FromBt(capsuleTransform.getOrigin() - axis);
    const Vector3 b = FromBt(capsuleTransform.getOrigin() + axis);
    const float radius = capsule->getRadius();
    const btTransform& boxTransform = boxWrap->getWorldTransform();
    // Bullet's box keeps its margin inside the extents it was made with: those are the box.
    const Core boxCore = Core::Box(FromBt(boxTransform.getOrigin()), FromBt(boxTransform.getRotation()),
                                   FromBt(box->getHalfExtentsWithMargin()));

    const ClosestPoints closest = CoreDistance(Core::Capsule(a, b, radius), boxCore);
    Contact contact;
    if (closest.distance > CORE_CONTACT) {
        contact = {(closest.onFirst - closest.onSecond) / closest.distance, closest.onSecond,
                   closest.distance - radius};
    } else {
        contact = DeepContact(a, b, radius, boxCore);
    }
    const float threshold =
        _manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    if (contact.depth < threshold)
        result->addContactPoint(ToBt(contact.normalOnBox), ToBt(contact.pointOnBox), contact.depth);
    result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(info, body0, body1, m_swapped);
}

}  // namespace Platform::PhysicsDetail
