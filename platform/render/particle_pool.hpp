#pragma once
// Short-lived particle bursts (hits, deaths, vomit): a fixed-capacity pool simulated on the CPU.
// Pure: no GL. The renderer draws every live particle as a small tumbling shard.
//
// Contract: the pool never allocates after construction; a burst that does not fit keeps the
// particles that do. Particles fall with `gravity`, bounce once off the ground (y = 0) with
// their speed damped, shrink to nothing over their lifetime and then vanish.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/random.hpp"

namespace Platform {

struct ParticleBurst {
    Vector3 origin{};
    Color color = Color::White();
    int count = 12;
    float speed = 4.0f;     // initial speed, randomised between half and all of it
    float upward = 0.6f;    // 0: spray in every direction; 1: straight up
    float lifetime = 0.6f;  // seconds, randomised between 70 % and 130 %
    float size = 0.2f;      // diameter at birth
    float gravity = 12.0f;  // downward acceleration
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    Vector3 spinAxis;
    Color color;
    float age;
    float lifetime;
    float size;
    float gravity;
    bool bounced;
};

class ParticlePool {
public:
    explicit ParticlePool(std::size_t capacity = 4096, std::uint64_t seed = 0x9a77c1e5ULL);

    // Spawns up to `burst.count` particles (negative counts spawn none).
    void Emit(const ParticleBurst& burst);
    // Advances every particle by `dt` seconds (negative counts as 0) and drops the dead ones.
    void Update(float dt);
    void Clear() { _live = 0; }

    std::span<const Particle> particles() const { return {_pool.data(), _live}; }
    std::size_t capacity() const { return _pool.size(); }
    // Current diameter of `p`: `size` shrinking to 0 over its lifetime.
    static float SizeOf(const Particle& p);

private:
    std::vector<Particle> _pool;
    std::size_t _live = 0;
    RandomGenerator _random;
};

}  // namespace Platform
