#pragma once
// A designer-set chance, stored by name ("chance"). Nothing checks that it lies in [0, 1]:
// a chance of 1 or more always rolls true, and 0 still succeeds on a draw of exactly 0.

namespace Fennowcraft {

struct Percentage {
    float chance = 0.5f;

    Percentage() noexcept = default;
    // chance = percent / 100.
    explicit Percentage(int percent) noexcept : chance(static_cast<float>(percent) / 100.0f) {}

    // chance * 100 rounded to the nearest integer, halves to even.
    int Percent() const noexcept;
    void SetPercent(int percent) noexcept { chance = static_cast<float>(percent) / 100.0f; }
    static constexpr int MaxPercentage = 100;

    // True when a uniform draw in [0, 1] is at most `chance`.
    bool Roll() const;

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("chance", chance);
    }
};

}  // namespace Fennowcraft
