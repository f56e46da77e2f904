/*
 * Checks the values a keyframe curve yields in linear and smooth mode. A table of cases drives one
 * parameterised test, which builds a curve from a case's keys, evaluates it at one time and
 * compares within 1e-5. A separate test samples a smooth curve densely, since single points cannot
 * show a dip or overshoot between keys.
 */
#include "platform/presentation/animation_curve.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Platform::AnimationCurve;
using Platform::CurveMode;
using Platform::Keyframe;

struct CurveCase {
    const char* name;
    std::vector<Keyframe> keys;
    CurveMode mode;
    float time;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in CurveCase's namespace.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class CurveCases : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveCases, Evaluates) {
    const CurveCase& c = GetParam();
    const AnimationCurve curve(c.keys, c.mode);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

const std::vector<Keyframe> RAMP{{0.0f, 0.0f}, {1.0f, 1.0f}};
// The slope changes at 0.5, so time 0.75 is halfway through the second segment: 0.8 + 0.5 * (1.0 -
// 0.8) = 0.9.
const std::vector<Keyframe> BENT{{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}};

INSTANTIATE_TEST_SUITE_P(
    Table, CurveCases,
    ::testing::Values(CurveCase{"no keys", {}, CurveMode::Linear, 0.5f, 0.0f},
                      CurveCase{"one key", {{0.3f, 7.0f}}, CurveMode::Smooth, 5.0f, 7.0f},
                      CurveCase{"linear middle", RAMP, CurveMode::Linear, 0.25f, 0.25f},
                      CurveCase{"clamped before", RAMP, CurveMode::Linear, -3.0f, 0.0f},
                      CurveCase{"clamped after", RAMP, CurveMode::Linear, 4.0f, 1.0f},
                      CurveCase{"linear second segment", BENT, CurveMode::Linear, 0.75f, 0.9f},
                      CurveCase{"smooth hits a key", BENT, CurveMode::Smooth, 0.5f, 0.8f},
                      CurveCase{"smooth end", BENT, CurveMode::Smooth, 1.0f, 1.0f},
                      CurveCase{"smooth straight line stays straight", RAMP, CurveMode::Smooth, 0.3f, 0.3f}),
    [](const ::testing::TestParamInfo<CurveCase>& param) {
        std::string name = param.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameterised test's name,
        // and the resulting names must be unique.
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST(AnimationCurveTest, SmoothCurveOfRisingKeysNeverFallsOrOvershoots) {
    const AnimationCurve curve({{0.0f, 0.0f}, {0.2f, 0.9f}, {0.6f, 0.95f}, {1.0f, 1.0f}}, CurveMode::Smooth);
    float previous = curve.Evaluate(0.0f);
    // Samples lie 0.005 apart, and steps 40 and 120 fall on the inner keys at 0.2 and 0.6.
    for (int i = 1; i <= 200; ++i) {
        const float value = curve.Evaluate(static_cast<float>(i) / 200.0f);
        EXPECT_GE(value, previous - 1e-6f) << "at step " << i;
        EXPECT_LE(value, 1.0f + 1e-6f);
        previous = value;
    }
}

}  // namespace
