/*
 * Draws from a range and blends along it, for floats and ints, out of one template. Float blends
 * clamp the fraction first, while int blends clamp the rounded result. The header declares both
 * instances extern, so the instantiations at the end supply their code.
 */
#include "framework/numbers/min_max.hpp"

#include <limits>

#include "platform/core/random.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {

namespace {
// NaN fails both tests and comes back as NaN.
float Clamp01(float t) noexcept { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
}  // namespace

template <class T>
T MinMax<T>::GetRandom() const {
    return Platform::Random::Range(min, max);
}

template <class T>
T MinMax<T>::GetRandomInclusive() const requires std::is_integral_v<T> {
    constexpr T MAX = std::numeric_limits<T>::max();
    constexpr T MIN = std::numeric_limits<T>::min();
    // The int draw leaves out its upper bound, so a range of 1 to 6 draws from [1, 7).
    if (max < MAX) return Platform::Random::Range(min, max + 1);
    // max + 1 would overflow: draw from the range shifted down by one instead.
    if (min > MIN) return Platform::Random::Range(min - 1, max) + 1;
    return static_cast<T>(static_cast<unsigned>(Platform::Random::Source().NextBits() >> 32));
}

template <class T>
T MinMax<T>::Lerp(float t) const noexcept {
    if constexpr (std::is_floating_point_v<T>) {
        return min + (max - min) * Clamp01(t);
    } else {
        const auto low = static_cast<float>(min);
        const auto high = static_cast<float>(max);
        const float blend = (low - low * t) + high * t;
        // Large ints lose precision as floats: a min of 16,777,217 becomes 16,777,216, and the
        // clamp brings the result back into range.
        return Clamp(Platform::RoundHalfToEvenInt(static_cast<double>(blend)));
    }
}

template <class T>
float MinMax<T>::InverseLerp(float v) const noexcept requires std::is_floating_point_v<T> {
    if (min == max) return 0.0f;
    return Clamp01((v - min) / (max - min));
}

template struct MinMax<float>;
template struct MinMax<int>;

}  // namespace Fennowcraft
