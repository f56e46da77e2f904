/*
 * Evaluates a keyframed curve: times outside the keys are clamped, otherwise a linear scan finds
 * the segment around the time and its two end values are blended. Smooth mode also derives a
 * tangent at both ends from the neighbouring slopes. Nothing is cached, so keys may be edited
 * between calls.
 */
#include "platform/presentation/animation_curve.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace Platform {

namespace {

constexpr std::array<EnumEntry, 2> CURVE_MODES{{{"Linear", 0}, {"Smooth", 1}}};

float Slope(const Keyframe& a, const Keyframe& b) {
    const float dt = b.time - a.time;
    return dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
}

// Tangent at key i of a monotone cubic (Fritsch-Carlson): zero at local extrema and where a
// neighbouring segment is flat, else the harmonic mean of the neighbouring slopes, which keeps
// every segment free of overshoot.
float MonotoneTangent(std::span<const Keyframe> keys, std::size_t i) {
    // Needs at least two keys; Evaluate has already returned for fewer.
    const std::size_t last = keys.size() - 1;
    if (i == 0) return Slope(keys[0], keys[1]);
    if (i == last) return Slope(keys[last - 1], keys[last]);
    const float before = Slope(keys[i - 1], keys[i]);
    const float after = Slope(keys[i], keys[i + 1]);
    // This also keeps zero slopes out of the divisions below. With unit spacing and slopes 1 and
    // 3, both weights are 3 and the tangent is 6 / (3 + 1) = 1.5.
    if (before * after <= 0.0f) return 0.0f;
    const float h0 = keys[i].time - keys[i - 1].time;
    const float h1 = keys[i + 1].time - keys[i].time;
    const float w0 = 2.0f * h1 + h0;
    const float w1 = h1 + 2.0f * h0;
    return (w0 + w1) / (w0 / before + w1 / after);
}

}  // namespace

std::span<const EnumEntry> DescribeEnum(CurveMode) { return CURVE_MODES; }

void Keyframe::VisitFields(FieldVisitor& visitor) {
    visitor.Field("time", time);
    visitor.Field("value", value);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}}, CurveMode::Linear);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1 || !(time > keys.front().time)) return keys.front().value;  // NaN: first key
    if (time >= keys.back().time) return keys.back().value;

    // Keys sharing a time form a step: with times 0, 1, 1, 2, time 1 moves on to the second key at
    // 1, so the later value wins.
    std::size_t i = 0;
    while (i + 2 < keys.size() && time >= keys[i + 1].time) ++i;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    const float h = b.time - a.time;
    if (!(h > 0.0f)) return b.value;
    const float s = (time - a.time) / h;
    if (mode == CurveMode::Linear) return a.value + (b.value - a.value) * s;

    const float m0 = MonotoneTangent(keys, i);
    const float m1 = MonotoneTangent(keys, i + 1);
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite weights. Tangents are per unit of time while s runs from 0 to 1, hence the
    // factor h on them. At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * h * m0 + h01 * b.value + h11 * h * m1;
}

void AnimationCurve::VisitFields(FieldVisitor& visitor) {
    visitor.Field("keys", keys);
    visitor.Field("mode", mode);
}

}  // namespace Platform
