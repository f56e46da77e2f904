#pragma once
// The Bullet world the module steps.
//
// Bullet walks every collision object it holds several times a step: to save the kinematic
// objects' placements, to update the boxes of the active ones, and to number and then mark the
// simulation islands. The module's colliders are collision objects too (a crowd of them), but
// they are static or kinematic, never active (they are put to sleep as they are added, and
// nothing wakes a static or kinematic object), and no rigid body: for them those walks only
// read flags and write the same values again (no island, no solver body, the whole step), yet
// each costs a cache miss or two per collider and walk. Here the walks pass over the rigid
// bodies only, in the order of Bullet's own object list, so that the islands get the same
// numbers and the solver meets the contacts in the same order as Bullet's own walks would.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace Platform::PhysicsDetail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration);
    ~DynamicsWorld() override;
    DynamicsWorld(const DynamicsWorld&) = delete;
    DynamicsWorld& operator=(const DynamicsWorld&) = delete;

    // Every object that is not a rigid body must be static or kinematic, and asleep.
    void addCollisionObject(btCollisionObject* object, int collisionFilterGroup,
                            int collisionFilterMask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

    // The rigid bodies, in the order of the object list.
    const std::vector<btCollisionObject*>& bodies() const { return _bodies; }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void updateAabbs() override;

private:
    class Islands;

    btCollisionObject* Last() const;
    // After a removal: moves `last` (Bullet's last object before it) to its new place in `_bodies`.
    void Refile(btCollisionObject* last, const btCollisionObject* removed);

    std::unique_ptr<Islands> _islands;
    std::vector<btCollisionObject*> _bodies;  // by their place in Bullet's object list
};

}  // namespace Platform::PhysicsDetail
