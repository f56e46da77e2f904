#pragma once
// A designer-set range, stored by name ("min", "max"); draws come from the engine's shared random
// source and nothing checks that min <= max. One template for both kinds of range, since all but
// the draws and the blend is the same:
// - `MinMaxFloat` draws from [min, max], both ends reachable, and blends in float.
// - `MinMaxInt` draws from [min, max) (except `GetRandomInclusive`) and rounds its blend.

#include <type_traits>

namespace Fennowcraft {

template <class T>
struct MinMax {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>, "MinMax holds floats or ints");

    T min{};
    T max{};

    MinMax() noexcept = default;
    MinMax(T aMin, T aMax) noexcept : min(aMin), max(aMax) {}

    // A fresh draw on every call. Floats: uniform in [min, max]. Ints: uniform in [min, max);
    // min when max <= min.
    T GetRandom() const;
    // Conversion draws like `GetRandom` (explicit, so no draw happens by accident).
    explicit operator T() const { return GetRandom(); }
    // Uniform in [min, max], max included (also when max is the largest int).
    T GetRandomInclusive() const requires std::is_integral_v<T>;

    T Clamp(T v) const noexcept { return v < min ? min : (v > max ? max : v); }
    // Floats: min + (max - min) * t with t clamped to [0, 1]. Ints: the blend
    // (min - min * t) + max * t in float arithmetic, rounded with halves to even, then clamped:
    // t outside [0, 1] gives an end of the range.
    T Lerp(float t) const noexcept;
    // 0 when min equals max; otherwise the clamped fraction of v along the range.
    float InverseLerp(float v) const noexcept requires std::is_floating_point_v<T>;
    bool CheckBounds(T check) const noexcept { return min <= check && check <= max; }

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("min", min);
        visitor.Field("max", max);
    }
};

extern template struct MinMax<float>;
extern template struct MinMax<int>;

using MinMaxFloat = MinMax<float>;
using MinMaxInt = MinMax<int>;

}  // namespace Fennowcraft
