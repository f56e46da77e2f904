#include "platform/physics/detail/dynamics_world.hpp"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cassert>

namespace Platform::PhysicsDetail {

namespace {

// What Bullet's island walks leave on an object that is in no island.
constexpr int NO_ISLAND = -1;
constexpr int NO_SOLVER_BODY = -2;

}  // namespace

// Bullet's island numbering and marking, the same per object, over the rigid bodies only: the
// others keep what `addCollisionObject` gave them, which is what these walks would write.
class DynamicsWorld::Islands final : public btSimulationIslandManager {
public:
    explicit Islands(DynamicsWorld& world) : _world(world) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* object : _world.bodies()) {
            if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1.0f);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld* /*world*/) override {
        int index = 0;
        for (btCollisionObject* object : _world.bodies()) {
            if (!object->isStaticOrKinematicObject()) {
                object->setIslandTag(getUnionFind().find(index));
                // Where the island loop finds the object again: its place in the object list.
                getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
                object->setCompanionId(-1);
                ++index;
            } else {
                object->setIslandTag(NO_ISLAND);
                object->setCompanionId(NO_SOLVER_BODY);
            }
        }
    }

private:
    DynamicsWorld& _world;
};

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
      _islands(std::make_unique<Islands>(*this)) {
    // The base made an island manager of its own: ours takes its place.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = _islands.get();
    m_ownsIslandManager = false;
}

DynamicsWorld::~DynamicsWorld() = default;

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int collisionFilterGroup,
                                       int collisionFilterMask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, collisionFilterGroup, collisionFilterMask);
    if (btRigidBody::upcast(object) != nullptr) {
        // Added last to the object list: the order holds.
        _bodies.push_back(object);
        return;
    }
    assert(object->isStaticOrKinematicObject() && !object->isActive());
    object->setIslandTag(NO_ISLAND);
    object->setCompanionId(NO_SOLVER_BODY);
    object->setHitFraction(1.0f);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        removeRigidBody(body);
        return;
    }
    btCollisionObject* last = Last();
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    Refile(last, object);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    const auto at = std::find(_bodies.begin(), _bodies.end(), body);
    if (at != _bodies.end()) _bodies.erase(at);
    btCollisionObject* last = Last();
    btDiscreteDynamicsWorld::removeRigidBody(body);
    Refile(last, body);
}

btCollisionObject* DynamicsWorld::Last() const {
    return m_collisionObjects.size() > 0 ? m_collisionObjects[m_collisionObjects.size() - 1] : nullptr;
}

void DynamicsWorld::Refile(btCollisionObject* last, const btCollisionObject* removed) {
    // Bullet fills the gap a removed object leaves with its last one. A body was last in its
    // list too, as it was in Bullet's: it goes to where its new place in Bullet's list puts it.
    if (last == nullptr || last == removed || _bodies.empty() || _bodies.back() != last) return;
    _bodies.pop_back();
    const int index = last->getWorldArrayIndex();
    const auto at =
        std::lower_bound(_bodies.begin(), _bodies.end(), index,
                         [](const btCollisionObject* body, int i) { return body->getWorldArrayIndex() < i; });
    _bodies.insert(at, last);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* object : _bodies) {
        auto* body = static_cast<btRigidBody*>(object);
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
            body->saveKinematicState(timeStep);
        }
    }
}

void DynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();  // the colliders' boxes too
        return;
    }
    for (btCollisionObject* object : _bodies) {
        if (object->isActive()) updateSingleAabb(object);
    }
}

}  // namespace Platform::PhysicsDetail
