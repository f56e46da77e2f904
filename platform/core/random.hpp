#pragma once
// Random numbers for the game and framework.
//
// `RandomGenerator` is a value type that callers create and seed; `Random` is the engine's one
// shared source, seeded at the start of every engine run (`EngineOptions::seed`, from `--seed`) so that a run
// is reproducible. Both produce the same sequence for the same seed on every platform: nothing here defers to
// the standard library's implementation-defined distributions.

#include <cstdint>
#include <glm/vec2.hpp>

namespace Platform {

class RandomGenerator {
public:
    static constexpr std::uint64_t DEFAULT_SEED = 0x5eed5eedULL;

    explicit RandomGenerator(std::uint64_t seed = DEFAULT_SEED) { Seed(seed); }

    void Seed(std::uint64_t seed);

    // Uniform float in [min, max], both ends reachable. Arguments in either order.
    float Range(float min, float max);
    // Uniform integer in [min, max): max is never returned; returns min when max <= min.
    int Range(int min, int max);
    // Uniform float in [0, 1], both ends reachable.
    float Value();
    // Uniform point inside (or on) the unit circle.
    glm::vec2 InsideUnitCircle();
    // Raw 64 random bits.
    std::uint64_t NextBits();

private:
    std::uint64_t _state[4]{};
};

// The engine's shared source. Not thread-safe: main thread only, like all game state.
class Random {
public:
    static void InitState(std::uint64_t seed) { Source().Seed(seed); }
    static float Range(float min, float max) { return Source().Range(min, max); }
    static int Range(int min, int max) { return Source().Range(min, max); }
    static float Value() { return Source().Value(); }
    static glm::vec2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
    static RandomGenerator& Source();
};

}  // namespace Platform
