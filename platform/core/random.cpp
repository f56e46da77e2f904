/*
 * Expands a 64-bit seed into four state words and derives floats, integers and circle points from
 * the draws. A draw advances the state, so results depend on the order of calls as well as the
 * seed. The shared source is one static generator that the run-state reset reseeds with the
 * default.
 */
#include "platform/core/random.hpp"

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    // `SplitMix` advances `seed` and maps distinct inputs to distinct outputs, so the state cannot
    // become all zero, from which every draw would be zero.
    for (auto& word : _state) word = SplitMix(seed);
}

// xoshiro256**: fast, small state, and well distributed in every bit.
std::uint64_t RandomGenerator::NextBits() {
    const std::uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    const std::uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

float RandomGenerator::Value() {
    // 24 bits over (2^24 - 1) makes both 0 and 1 reachable, each step exactly representable.
    constexpr float SCALE = 1.0f / 16777215.0f;
    return static_cast<float>(NextBits() >> 40) * SCALE;
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because `max - min` can overflow int: the full int range spans 2^32 - 1.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the draw unbiased for spans that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // For a span of 6, `limit` is UINT64_MAX - 3, a multiple of 6, so only the top four values are
    // redrawn.
    std::uint64_t bits = NextBits();
    while (bits >= limit) bits = NextBits();
    return static_cast<int>(min + static_cast<std::int64_t>(bits % span));
}

glm::vec2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        // Braces guarantee that x is drawn before y, which keeps the sequence the same on every
        // compiler.
        const glm::vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

RandomGenerator& Random::Source() {
    static RandomGenerator source;
    return source;
}

namespace {
const RunState::Reset RESET_RANDOM{[] { Random::InitState(RandomGenerator::DEFAULT_SEED); }};
}  // namespace

}  // namespace Platform
