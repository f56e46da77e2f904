/*
 * Draws from a float range and converts between a fraction and a position in it, holding the
 * fraction to [0, 1] both ways.
 */
#include "framework/numbers/min_max_float.hpp"

#include "platform/core/random.hpp"

namespace Fennowcraft {

namespace {
float Clamp01(float t) noexcept { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
}  // namespace

float MinMaxFloat::GetRandom() const { return Platform::Random::Range(min, max); }

float MinMaxFloat::Lerp(float t) const noexcept { return min + (max - min) * Clamp01(t); }

float MinMaxFloat::InverseLerp(float v) const noexcept {
    // Equal ends would divide by zero below.
    if (min == max) return 0.0f;
    return Clamp01((v - min) / (max - min));
}

}  // namespace Fennowcraft
