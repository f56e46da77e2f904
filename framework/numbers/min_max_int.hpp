#pragma once
// A designer-set range of integers, stored by name ("min", "max"). Draws exclude max (except
// `GetRandomInclusive`) and come from the engine's shared random source.

namespace Fennowcraft {

struct MinMaxInt {
    int min = 0;
    int max = 0;

    MinMaxInt() noexcept = default;
    MinMaxInt(int aMin, int aMax) noexcept : min(aMin), max(aMax) {}

    // Uniform in [min, max); min when max <= min.
    int GetRandom() const;
    explicit operator int() const { return GetRandom(); }
    // Uniform in [min, max], max included (also when max is the largest int).
    int GetRandomInclusive() const;

    int Clamp(int v) const noexcept { return v < min ? min : (v > max ? max : v); }
    // The blend (min - min * t) + max * t in float arithmetic, rounded with halves to even,
    // then clamped: t outside [0, 1] gives an end of the range.
    int Lerp(float t) const noexcept;
    bool CheckBounds(int check) const noexcept { return min <= check && check <= max; }

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("min", min);
        visitor.Field("max", max);
    }
};

}  // namespace Fennowcraft
