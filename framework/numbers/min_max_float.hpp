#pragma once
// A designer-set range of floats, stored by name ("min", "max"). Draws come from the engine's
// shared random source; nothing checks that min <= max.

namespace Fennowcraft {

struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;

    MinMaxFloat() noexcept = default;
    MinMaxFloat(float aMin, float aMax) noexcept : min(aMin), max(aMax) {}

    // Uniform in [min, max], both ends reachable; a fresh draw on every call.
    float GetRandom() const;
    // Conversion draws like `GetRandom` (explicit, so no draw happens by accident).
    explicit operator float() const { return GetRandom(); }

    float Clamp(float v) const noexcept { return v < min ? min : (v > max ? max : v); }
    // min + (max - min) * t with t clamped to [0, 1].
    float Lerp(float t) const noexcept;
    // 0 when min equals max; otherwise the clamped fraction of v along the range.
    float InverseLerp(float v) const noexcept;
    bool CheckBounds(float check) const noexcept { return min <= check && check <= max; }

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("min", min);
        visitor.Field("max", max);
    }
};

}  // namespace Fennowcraft
