#pragma once
// A keyframed curve: editor data that maps one float to another (a health fraction to the
// fraction a bar shows, a time to a scale, ...).
//
// Contract:
// - Keys are given in ascending time. Out-of-order keys never crash evaluation, but the result
//   is then only defined for the keys as listed.
// - `Evaluate` is clamped: before the first key it gives the first key's value, after the last
//   key the last key's value. A curve without keys gives 0; a single key gives its value.
// - `Linear` joins neighbouring keys by straight lines. `Smooth` joins them by a monotone cubic
//   (the curve passes through every key, has no kinks, and never overshoots between two keys:
//   a rising set of keys gives a rising curve), so it suits displayed fractions.
// - Evaluation allocates nothing and is O(number of keys).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/scene/field_visitor.hpp"

namespace Platform {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;

    void VisitFields(FieldVisitor& visitor);
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

enum class CurveMode : std::int32_t { Linear = 0, Smooth = 1 };
std::span<const EnumEntry> DescribeEnum(CurveMode);

struct AnimationCurve {
    std::vector<Keyframe> keys;
    CurveMode mode = CurveMode::Linear;

    AnimationCurve() = default;
    AnimationCurve(std::vector<Keyframe> k, CurveMode m = CurveMode::Linear) : keys(std::move(k)), mode(m) {}

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    void VisitFields(FieldVisitor& visitor);
};

}  // namespace Platform
