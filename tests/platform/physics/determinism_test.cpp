// The same scene and inputs give bit-identical physics on every run.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/random.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "tests/support/test_world.hpp"

namespace Platform::Testing {
namespace {

// Logs entries in callback order, so comparing two logs also checks the order in which triggers
// fired.
class ContactLog final : public Component {
public:
    // Borrowed pointer that must be set before the first trigger event, since the callback
    // dereferences it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        // The receiver comes first: "pool<zombie3" means pool was told about zombie3.
        log->push_back(gameObject().name() + "<" + other.gameObject().name());
    }
};

struct Outcome {
    std::vector<float> numbers;
    std::vector<std::string> events;
};

Outcome Simulate() {
    // Declared before the world so it is destroyed after it; every ContactLog points into
    // run.events.
    Outcome run;
    TestWorld world;
    GameObject& ground = world.Create("ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    std::vector<CharacterController*> movers;
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
        const Vector2 p = Random::InsideUnitCircle() * 8.0f;
        GameObject& zombie = world.Create("zombie" + std::to_string(i), {p.x, 0, p.y});
        auto& mover = zombie.AddComponent<CharacterController>();
        mover.SetCenter({0, 1, 0});
        zombie.AddComponent<ContactLog>().log = &run.events;
        movers.push_back(&mover);

        // Swapping p.x and p.y keeps the blob within the same radius of 8 without another circle
        // draw.
        GameObject& blob =
            world.Create("blob" + std::to_string(i), {p.y, 3.0f + Random::Range(0.0f, 4.0f), p.x});
        auto& body = blob.AddComponent<Rigidbody>();
        blob.AddComponent<SphereCollider>().SetRadius(0.3f);
        // Braced initialisers evaluate left to right, which fixes the order of the two random
        // draws.
        body.AddForce({Random::Range(-50.0f, 50.0f), 0, Random::Range(-50.0f, 50.0f)}, ForceMode::Impulse);
        bodies.push_back(&body);
    }
    GameObject& pool = world.Create("pool", {0, 0, 0});
    auto& poolShape = pool.AddComponent<SphereCollider>();
    poolShape.SetRadius(2.0f);
    poolShape.SetIsTrigger(true);
    pool.AddComponent<ContactLog>().log = &run.events;

    for (int frame = 0; frame < 120; ++frame) {
        for (CharacterController* mover : movers) {
            // Each step aims for the origin, where the pool sits. At 0.05 per frame, 120 frames
            // cover at most 6 units, enough to bring a zombie from radius 8 to the pool's radius
            // of 2.
            const Vector3 toCenter = -Math::Flat(mover->transform().position());
            mover->Move(Math::SafeNormalize(toCenter) * 0.05f + Vector3(0, -0.02f, 0));
        }
        world.Step();
        const std::vector<RaycastHit> hits = Physics::SphereCastAll({-10, 1, 0}, 0.5f, {1, 0, 0}, 20.0f);
        // Only the hit count is kept, so hit order and distances go uncompared.
        run.numbers.push_back(static_cast<float>(hits.size()));
    }
    for (CharacterController* mover : movers) {
        const Vector3 p = mover->transform().position();
        // Final layout is 120 counts, then 72 mover and 72 body coordinates: 264 floats.
        run.numbers.insert(run.numbers.end(), {p.x, p.y, p.z});
    }
    for (Rigidbody* body : bodies) {
        const Vector3 p = body->position();
        run.numbers.insert(run.numbers.end(), {p.x, p.y, p.z});
    }
    return run;
}

TEST(PhysicsDeterminism, SameSceneSameResultsBitForBit) {
    const Outcome first = Simulate();
    const Outcome second = Simulate();
    // Must be fatal, as memcmp below reads first's length from both buffers.
    ASSERT_EQ(first.numbers.size(), second.numbers.size());
    // Comparing bytes is stricter than float equality: 0.0 and -0.0 differ.
    EXPECT_EQ(std::memcmp(first.numbers.data(), second.numbers.data(), first.numbers.size() * sizeof(float)),
              0);
    EXPECT_EQ(first.events, second.events);
    // Two empty logs would match without testing any trigger.
    EXPECT_FALSE(first.events.empty());
}

}  // namespace
}  // namespace Platform::Testing
