/*
 * Exercises a pool of short-lived particles through its whole cycle: a burst adds them, updates
 * move, shrink and finally remove them, and a clear empties the pool. The tests look at the live
 * list after each change. Two pools built with the same seed serve to prove that nothing but the
 * seed and the calls decides the result.
 */
#include "platform/render/particle_pool.hpp"

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(ParticlePool, BurstsFillUpToCapacityAndIgnoreNegativeCounts) {
    ParticlePool pool(10);
    ParticleBurst burst;
    burst.count = 6;
    pool.Emit(burst);
    EXPECT_EQ(pool.particles().size(), 6U);
    // Six alive plus six asked for makes 12, so the pool has to stop at its capacity of 10.
    pool.Emit(burst);
    EXPECT_EQ(pool.particles().size(), 10U);
    burst.count = -5;
    pool.Emit(burst);
    EXPECT_EQ(pool.particles().size(), 10U);
    pool.Clear();
    EXPECT_TRUE(pool.particles().empty());
}

TEST(ParticlePool, ParticlesFlyStayAboveGroundShrinkAndDie) {
    ParticlePool pool(256);
    ParticleBurst burst;
    burst.origin = Vector3(1.0f, 0.5f, 2.0f);
    burst.count = 100;
    burst.lifetime = 1.0f;
    burst.size = 0.3f;
    pool.Emit(burst);
    pool.Update(0.05f);
    bool moved = false;
    for (const Particle& p : pool.particles()) {
        moved = moved || glm::distance(p.position, burst.origin) > 0.01f;
        EXPECT_LT(ParticlePool::SizeOf(p), 0.3f);
    }
    EXPECT_TRUE(moved);
    // 90 frames of 1/60 s add 1.5 s to the 0.05 s already spent.
    for (int frame = 0; frame < 90; ++frame) {
        pool.Update(1.0f / 60.0f);
        for (const Particle& p : pool.particles()) {
            EXPECT_GE(p.position.y, 0.0f);
            EXPECT_GE(ParticlePool::SizeOf(p), 0.0f);
        }
    }
    // Lifetimes vary up to 130 % of the burst's: all are gone after 1.55 s.
    EXPECT_TRUE(pool.particles().empty());
}

TEST(ParticlePool, SameSeedSameParticles) {
    ParticlePool a(64, 42);
    ParticlePool b(64, 42);
    ParticleBurst burst;
    a.Emit(burst);
    b.Emit(burst);
    a.Update(0.1f);
    b.Update(0.1f);
    // An assertion that ends the test, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a.particles().size(), b.particles().size());
    for (std::size_t i = 0; i < a.particles().size(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
    }
}

}  // namespace
}  // namespace Platform
