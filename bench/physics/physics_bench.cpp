// Physics world throughput at game scale: queries and movers among 2,000 capsules.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/random.hpp"
#include "platform/physics/physics_world.hpp"

namespace {

using namespace Platform;

constexpr int CAPSULES = 2000;
constexpr int QUERIES = 1000;
constexpr float AREA = 100.0f;  // capsules stand on a 200 x 200 floor

// The shape centre sits 1 above the pose, half the height of 2, so a position with y = 0 names the
// spot on the floor where the capsule stands. Layer 10 has to match the 1u << 10 mask that the
// overlap and sphere cast benchmarks pass.
ColliderDesc Capsule(const Vector3& position) {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Capsule;
    desc.shape.center = {0.0f, 1.0f, 0.0f};
    desc.shape.radius = 0.5f;
    desc.shape.height = 2.0f;
    desc.pose.position = position;
    desc.layer = 10;
    return desc;
}

ColliderDesc Ground() {
    ColliderDesc desc;
    desc.shape.type = ShapeType::Box;
    desc.shape.size = {2.0f * AREA, 1.0f, 2.0f * AREA};
    // The box is 1 thick, so a centre at -0.5 puts its top face at y = 0, the height RandomSpot
    // returns.
    desc.pose.position = {0.0f, -0.5f, 0.0f};
    desc.layer = 9;
    return desc;
}

Vector3 RandomSpot(RandomGenerator& random) {
    // Braces evaluate left to right, so x is drawn before z and a given seed yields the same
    // spots.
    return {random.Range(-AREA, AREA), 0.0f, random.Range(-AREA, AREA)};
}

// 2,000 capsules (and the floor) in one world, plus the query inputs, built once.
struct CapsuleWorld {
    PhysicsWorld world;
    std::vector<Vector3> centers;
    std::vector<Vector3> directions;

    CapsuleWorld() {
        // One seeded generator feeds capsules, centres and directions in turn; an extra draw
        // anywhere shifts all the values after it.
        RandomGenerator random(7);
        world.CreateCollider(Ground());
        for (int i = 0; i < CAPSULES; ++i) world.CreateCollider(Capsule(RandomSpot(random)));
        for (int i = 0; i < QUERIES; ++i) {
            // Raised to the middle of the capsules, so that a horizontal ray crosses bodies and
            // stays above the floor.
            centers.push_back(RandomSpot(random) + Vector3(0.0f, 1.0f, 0.0f));
            const Vector2 d = random.InsideUnitCircle();
            // The small offset turns a draw of exactly (0, 0) into a usable direction. Lengths
            // vary, as nothing is normalised here.
            directions.push_back({d.x, 0.0f, d.y + 0.001f});
        }
        // As after a scene load: a few steps run.
        for (int i = 0; i < 10; ++i) world.Step(0.02f);
    }
};

// Built on the first call, before the caller's timed loop, then kept for every query benchmark.
// Code that adds or moves colliders here would change the input of the benchmarks that run later.
CapsuleWorld& Shared() {
    static CapsuleWorld shared;
    return shared;
}

void BM_OverlapSphere_1000_In2000Capsules(benchmark::State& state) {
    CapsuleWorld& w = Shared();
    // Ample room: 2,000 capsules on 40,000 square units is one per 20, and a radius of 5 plus the
    // capsule's 0.5 covers about 95, so roughly 5 are expected per query.
    ColliderHandle results[64];
    std::size_t found = 0;
    for (auto _ : state) {
        for (const Vector3& center : w.centers) {
            found += w.world.OverlapSphere(center, 5.0f, {1u << 10}, std::span<ColliderHandle>(results));
        }
    }
    // Keeps the sum observable, so the compiler cannot discard the queries as unused work.
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_OverlapSphere_1000_In2000Capsules)->Unit(benchmark::kMicrosecond);

void BM_Raycast_1000_In2000Capsules(benchmark::State& state) {
    CapsuleWorld& w = Shared();
    WorldHit hit;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < QUERIES; ++i) {
            hits += w.world.Raycast(w.centers[static_cast<std::size_t>(i)],
                                    w.directions[static_cast<std::size_t>(i)], 30.0f, {}, hit)
                        ? 1
                        : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_Raycast_1000_In2000Capsules)->Unit(benchmark::kMicrosecond);

void BM_SphereCastAll_1000_In2000Capsules(benchmark::State& state) {
    CapsuleWorld& w = Shared();
    // Declared outside the loop so that its storage can be reused from cast to cast.
    std::vector<WorldHit> hits;
    std::size_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < QUERIES; ++i) {
            w.world.SphereCastAll(w.centers[static_cast<std::size_t>(i)], 0.5f,
                                  w.directions[static_cast<std::size_t>(i)], 10.0f, {1u << 10}, hits);
            total += hits.size();
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
BENCHMARK(BM_SphereCastAll_1000_In2000Capsules)->Unit(benchmark::kMicrosecond);

// 2,000 character movers on one floor, each moving once per iteration (a frame of a large
// horde walking), in a loose crowd so that neighbours block one another.
void BM_Move_2000Movers(benchmark::State& state) {
    // Movers change the world, so this benchmark builds its own instead of using Shared(). The
    // setup stays outside the timed loop.
    PhysicsWorld world;
    RandomGenerator random(11);
    world.CreateCollider(Ground());
    std::vector<ColliderHandle> movers;
    std::vector<Vector3> motions;
    for (int i = 0; i < CAPSULES; ++i) {
        // Scaling by 0.4 shrinks the area to 80 x 80, or 3.2 square units per mover instead of 20.
        ColliderDesc desc = Capsule(RandomSpot(random) * 0.4f);
        desc.shape.type = ShapeType::Character;
        movers.push_back(world.CreateCollider(desc));
        const Vector2 d = random.InsideUnitCircle();
        // Up to 0.1 sideways plus a constant 0.05 down, which presses the mover against the floor.
        motions.push_back(Vector3(d.x, 0.0f, d.y) * 0.1f + Vector3(0.0f, -0.05f, 0.0f));
    }
    int frame = 0;
    for (auto _ : state) {
        const float sign = (frame++ & 1) != 0 ? -1.0f : 1.0f;  // back and forth: the crowd stays put
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // Only x and z change sign; the factor 1 keeps the downward part in every frame.
            world.MoveCharacter(movers[i], motions[i] * Vector3(sign, 1.0f, sign));
        }
    }
    state.SetItemsProcessed(state.iterations() * CAPSULES);
}
BENCHMARK(BM_Move_2000Movers)->Unit(benchmark::kMillisecond);

// One fixed step of a world with 2,000 static capsules, 100 falling bodies and 20 triggers:
// what does not move must cost (almost) nothing.
void BM_Step_2000Static100Bodies20Triggers(benchmark::State& state) {
    PhysicsWorld world;
    RandomGenerator random(13);
    world.CreateCollider(Ground());
    for (int i = 0; i < CAPSULES; ++i) world.CreateCollider(Capsule(RandomSpot(random)));
    for (int i = 0; i < 100; ++i) {
        Pose pose;
        pose.position = RandomSpot(random) + Vector3(0.0f, 5.0f, 0.0f);
        const BodyHandle body = world.CreateBody(pose, {});
        ColliderDesc ball;
        ball.shape.type = ShapeType::Sphere;
        ball.shape.radius = 0.3f;
        // Body and collider start from the same pose, so the ball is already in place when it is
        // attached.
        ball.pose = pose;
        world.AttachCollider(world.CreateCollider(ball), body);
    }
    for (int i = 0; i < 20; ++i) {
        ColliderDesc zone;
        zone.shape.type = ShapeType::Sphere;
        zone.shape.radius = 3.0f;
        zone.pose.position = RandomSpot(random);
        zone.isTrigger = true;
        world.CreateCollider(zone);
    }
    // Each iteration continues from the state the previous one left, advancing the simulation by
    // 0.02.
    for (auto _ : state) world.Step(0.02f);
}
BENCHMARK(BM_Step_2000Static100Bodies20Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace
