// The world the module steps skips the sleeping colliders in its per-step walks: its bodies
// must move exactly as in Bullet's own world, through the same islands in the same order, also
// after removals have shuffled Bullet's object list.

#include "platform/physics/detail/dynamics_world.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Platform::PhysicsDetail {
namespace {

struct Scene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape ground{btVector3(20.0f, 0.5f, 20.0f)};
    std::vector<std::unique_ptr<btCollisionObject>> colliders;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit Scene(bool skipping) {
        if (skipping) {
            world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        } else {
            world =
                std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        }
        world->setForceUpdateAllAabbs(false);
    }
    ~Scene() {
        for (auto& body : bodies) {
            if (body->getBroadphaseHandle() != nullptr) world->removeRigidBody(body.get());
        }
        for (auto& collider : colliders) {
            if (collider->getBroadphaseHandle() != nullptr) world->removeCollisionObject(collider.get());
        }
    }

    // As the module adds its colliders: static or kinematic, and asleep.
    btCollisionObject& Collider(const btVector3& at, btCollisionShape& shape, bool kinematic) {
        auto& c = colliders.emplace_back(std::make_unique<btCollisionObject>());
        c->setCollisionShape(&shape);
        c->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        c->setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                       : btCollisionObject::CF_STATIC_OBJECT);
        c->setActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(c.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        return *c;
    }
    btRigidBody& Body(const btVector3& at, float mass) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f) box.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto& b = bodies.emplace_back(std::make_unique<btRigidBody>(info));
        if (mass == 0.0f)
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(b.get());
        return *b;
    }

    // Stacks on a ground, a kinematic body sweeping through them, colliders before, between and
    // after the bodies; then removals mid-run (colliders and bodies) that move the last objects
    // of Bullet's list forward. The transforms of every body, every step.
    std::vector<btTransform> Run() {
        Collider({0, -0.5f, 0}, ground, false);
        for (const float stack : {0.0f, 1.0f, 2.0f}) {
            for (const float level : {0.0f, 1.0f, 2.0f, 3.0f}) {
                Collider({stack * 4.0f + 1.5f, 0.5f, level * 2.0f}, box, level == 0.0f || level == 2.0f);
                Body({stack * 4.0f + level * 0.1f, 0.5f + level * 1.01f, 0.05f * level}, 1.0f);
            }
        }
        btRigidBody& sweeper = Body({-3, 1.5f, 0}, 0.0f);
        std::vector<btTransform> out;
        for (int step = 0; step < 120; ++step) {
            btTransform t = sweeper.getWorldTransform();
            t.getOrigin() += btVector3(0.1f, 0, 0);
            sweeper.setWorldTransform(t);
            if (step == 30) {
                world->removeCollisionObject(colliders[1].get());
                world->removeRigidBody(bodies[2].get());
                world->removeCollisionObject(colliders[5].get());
            }
            if (step == 60) Body({8.2f, 6.0f, 0}, 2.0f);
            world->stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
            for (const auto& body : bodies) out.push_back(body->getWorldTransform());
        }
        return out;
    }
};

TEST(DynamicsWorld, BodiesMoveBitForBitAsInBulletsOwnWorld) {
    Scene reference(false);
    Scene skipping(true);
    const std::vector<btTransform> expected = reference.Run();
    const std::vector<btTransform> actual = skipping.Run();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(btTransform)), 0) << "at " << i;
    }
    // The stacks did fall and meet the sweeper: the comparison saw contacts.
    EXPECT_NE(std::memcmp(&expected.front(), &expected.back(), sizeof(btTransform)), 0);
}

}  // namespace
}  // namespace Platform::PhysicsDetail
