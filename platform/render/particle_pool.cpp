/*
 * Simulates short-lived particles in a vector sized once at construction. The first _live slots
 * hold the living particles: Emit fills slots just past them, and Update ages, moves and removes
 * particles within that range. Removal reorders slots, so an index does not identify a particle
 * across updates.
 */
#include "platform/render/particle_pool.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Platform {

ParticlePool::ParticlePool(std::size_t capacity, std::uint64_t seed) : _pool(capacity), _random(seed) {}

void ParticlePool::Emit(const ParticleBurst& burst) {
    const std::size_t wanted = burst.count > 0 ? static_cast<std::size_t>(burst.count) : 0;
    // _live never exceeds the pool size, so this unsigned subtraction cannot wrap.
    const std::size_t n = std::min(wanted, _pool.size() - _live);
    const float upward = Math::Clamp01(burst.upward);
    for (std::size_t i = 0; i < n; ++i) {
        // A random direction on the sphere, bent toward +y by `upward`.
        const float z = _random.Range(-1.0f, 1.0f);
        const float angle = _random.Range(0.0f, 2.0f * Math::PI);
        // A uniform height z with a uniform angle spreads directions evenly over the sphere; r is
        // the circle's radius at that height, and the max keeps rounding from giving sqrt a
        // negative.
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vector3 direction(r * std::cos(angle), z, r * std::sin(angle));
        // The small lift keeps the vector from vanishing when a straight-down direction is blended
        // halfway toward up.
        direction =
            Math::SafeNormalize(Math::Lerp(direction, Math::UP, upward) + Vector3(0.0f, 0.001f, 0.0f));
        Particle& p = _pool[_live++];
        p.position = burst.origin;
        p.velocity = direction * (burst.speed * _random.Range(0.5f, 1.0f));
        p.spinAxis =
            Math::SafeNormalize(Vector3(_random.Range(-1.0f, 1.0f), 1.0f, _random.Range(-1.0f, 1.0f)));
        p.color = burst.color;
        p.age = 0.0f;
        // The floor keeps SizeOf from dividing by zero.
        p.lifetime = std::max(0.01f, burst.lifetime * _random.Range(0.7f, 1.3f));
        p.size = std::max(0.0f, burst.size);
        p.gravity = burst.gravity;
        p.bounced = false;
    }
}

void ParticlePool::Update(float dt) {
    const float step = std::max(dt, 0.0f);
    std::size_t i = 0;
    while (i < _live) {
        Particle& p = _pool[i];
        p.age += step;
        if (p.age >= p.lifetime) {
            p = _pool[--_live];  // swap-remove: order does not matter for drawing
            // i stays put because this slot now holds a particle that has not been advanced in
            // this step.
            continue;
        }
        p.velocity.y -= p.gravity * step;
        p.position += p.velocity * step;
        if (p.position.y < 0.0f) {
            p.position.y = 0.0f;
            if (!p.bounced && p.velocity.y < 0.0f) {
                // First landing: a fall at 4 rebounds at 1.4. Later contacts take the other
                // branch, which stops vertical motion and keeps 80 % of the sideways speed per
                // update.
                p.velocity = Vector3(p.velocity.x * 0.5f, -p.velocity.y * 0.35f, p.velocity.z * 0.5f);
                p.bounced = true;
            } else {
                p.velocity = Vector3(p.velocity.x * 0.8f, 0.0f, p.velocity.z * 0.8f);
            }
        }
        ++i;
    }
}

float ParticlePool::SizeOf(const Particle& p) { return p.size * Math::Clamp01(1.0f - p.age / p.lifetime); }

}  // namespace Platform
