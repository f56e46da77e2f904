/*
 * Draws ints from a range and blends between its ends in float arithmetic, returning to int only
 * at the last step.
 */
#include "framework/numbers/min_max_int.hpp"

#include <limits>

#include "platform/core/random.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {

int MinMaxInt::GetRandom() const { return Platform::Random::Range(min, max); }

int MinMaxInt::GetRandomInclusive() const {
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    if (max < MAX) return Platform::Random::Range(min, max + 1);
    // max + 1 would overflow: draw from the range shifted down by one instead.
    if (min > MIN) return Platform::Random::Range(min - 1, max) + 1;
    // Here the range covers every int, so the shifted random bits serve as the result directly.
    return static_cast<int>(static_cast<unsigned>(Platform::Random::Source().NextBits() >> 32));
}

int MinMaxInt::Lerp(float t) const noexcept {
    const auto low = static_cast<float>(min);
    const auto high = static_cast<float>(max);
    const float blend = (low - low * t) + high * t;
    // With min 2, max 5 and t 0.5 the blend is 3.5, which rounds to 4.
    return Clamp(Platform::RoundHalfToEvenInt(static_cast<double>(blend)));
}

}  // namespace Fennowcraft
