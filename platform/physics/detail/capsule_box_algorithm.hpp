#pragma once
// Bullet's contacts between a capsule and a box, from the exact closest points of the capsule's
// segment and the box (the module's own geometry) instead of Bullet's general convex iteration.
//
// Why: every enemy is a body whose capsule rests on the level's ground box, so this pair is
// tested for each of them at every step; the iteration cost about as much as the rest of the
// contact work together. The closed form gives the same contact on faces (Bullet rounds a box's
// edges by its small margin; this treats them as sharp) and works at any depth.
//
// Like Bullet's own pair algorithms, it keeps one contact manifold per pair and adds at most
// one point per test; the manifold keeps recent points, so a capsule lying on a face builds up
// a stable pair of points over a few steps.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace Platform::PhysicsDetail {

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                        const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        bool swapped);
    ~CapsuleBoxAlgorithm() override;
    CapsuleBoxAlgorithm(const CapsuleBoxAlgorithm&) = delete;
    CapsuleBoxAlgorithm& operator=(const CapsuleBoxAlgorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;  // no continuous collision for this pair
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // Registered for (capsule, box) unswapped and for (box, capsule) swapped.
    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* _manifold = nullptr;
    bool _swapped = false;  // body0 is the box
};

}  // namespace Platform::PhysicsDetail
