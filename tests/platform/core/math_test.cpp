// The rotation convention (+y up, +z forward, left-handed, degrees, Euler Z then X then Y) and
// the helpers built on it.

#include "platform/core/math.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace Platform;

// Compares each component with an absolute tolerance and no wrapping, so an angle of 359.99 does
// not match an expected 0. Angle checks pass a wider tolerance than the default.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct RotationCase {
    const char* name;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

TEST(MathTest, RotationsFollowTheLeftHandedConvention) {
    // The Euler(90, 90, 0) row is the one that tells the order apart: z does nothing, x takes up
    // to forward, then y takes forward to right. With y first, up would stay up and x would leave
    // it at forward.
    const RotationCase cases[] = {
        {"+90 about +y turns forward to right", Math::AngleAxis(90, Math::UP), Math::FORWARD, Math::RIGHT},
        {"+90 about +y turns right to back", Math::AngleAxis(90, Math::UP), Math::RIGHT, Math::BACK},
        {"+90 about +x pitches forward down", Math::AngleAxis(90, Math::RIGHT), Math::FORWARD, Math::DOWN},
        {"+90 about -x raises forward", Math::AngleAxis(90, Math::LEFT), Math::FORWARD, Math::UP},
        {"+90 about +z rolls up to left", Math::AngleAxis(90, Math::FORWARD), Math::UP, Math::LEFT},
        {"Euler y = 90", Math::Euler(0, 90, 0), Math::FORWARD, Math::RIGHT},
        {"Euler x = 90", Math::Euler(90, 0, 0), Math::FORWARD, Math::DOWN},
        {"Euler z = 90", Math::Euler(0, 0, 90), Math::RIGHT, Math::UP},
        {"Euler applies z, then x, then y", Math::Euler(90, 90, 0), Math::UP, Math::RIGHT},
        {"zero axis is identity", Math::AngleAxis(45, Math::ZERO), Math::FORWARD, Math::FORWARD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.rotation * c.input, c.expected);
    }
}

TEST(MathTest, EulerAnglesRoundTripInZeroTo360) {
    // The pitches all lie within 90 degrees of level (300 is -60, 350 is -10), so each triple can
    // come back as itself. A pitch of 100 would not: the same rotation is pitch 80 with yaw and
    // roll turned by 180.
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 270, 5}, {45, 0, 0}, {300, 180, 90}, {0, 359, 0}};
    for (const Vector3& euler : cases) {
        SCOPED_TRACE(testing::Message() << euler.x << ", " << euler.y << ", " << euler.z);
        const Vector3 back = Math::EulerAngles(Math::Euler(euler));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is exclusive, so a full turn has to be reported as 0.
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation either way (angles may differ by a full turn).
        EXPECT_NEAR(Math::Angle(Math::Euler(back), Math::Euler(euler)), 0.0f, 0.05f);
        ExpectNear(back, euler, 0.05f);
    }
    // Negative angles come back wrapped; the pole keeps its pitch.
    ExpectNear(Math::EulerAngles(Math::Euler(-90, 0, 0)), {270, 0, 0}, 0.05f);
    ExpectNear(Math::EulerAngles(Math::Euler(0, -30, 0)), {0, 330, 0}, 0.05f);
}

TEST(MathTest, LookRotationPointsForwardAndStaysUpright) {
    // The last two directions are parallel to world up, which then cannot settle the roll; right
    // must come out level all the same. Several directions are not unit length.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quaternion q = Math::LookRotation(d);
        ExpectNear(q * Math::FORWARD, glm::normalize(d));
        // Right stays horizontal: no roll.
        EXPECT_NEAR((q * Math::RIGHT).y, 0.0f, 1e-4f);
    }
    // Straight down is a plain +90 pitch, straight up a -90 (270) pitch.
    ExpectNear(Math::EulerAngles(Math::LookRotation(Math::DOWN)), {90, 0, 0}, 0.05f);
    ExpectNear(Math::EulerAngles(Math::LookRotation(Math::UP)), {270, 0, 0}, 0.05f);
    // A zero vector has no direction to look in, so the result is the identity.
    EXPECT_FLOAT_EQ(Math::Angle(Math::LookRotation(Math::ZERO), Math::Identity()), 0.0f);
}

TEST(MathTest, AnglesBetweenVectors) {
    EXPECT_NEAR(Math::Angle(Math::FORWARD, Math::RIGHT), 90.0f, 1e-4f);
    EXPECT_NEAR(Math::Angle(Math::FORWARD, Math::BACK), 180.0f, 1e-3f);
    // No angle is defined for a zero vector; 0 is returned instead of a NaN.
    EXPECT_EQ(Math::Angle(Math::ZERO, Math::RIGHT), 0.0f);
    // Positive in the sense of a positive rotation about the axis.
    EXPECT_NEAR(Math::SignedAngle(Math::FORWARD, Math::RIGHT, Math::UP), 90.0f, 1e-4f);
    // Left is reached by a quarter turn against the positive sense about +y, and is reported as
    // -90 rather than 270.
    EXPECT_NEAR(Math::SignedAngle(Math::FORWARD, Math::LEFT, Math::UP), -90.0f, 1e-4f);
}

TEST(MathTest, TowardsHelpersNeverOvershoot) {
    ExpectNear(Math::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The distance of 1 is shorter than the step of 3, so the result is the target itself.
    ExpectNear(Math::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    // The scalar overload works downwards too: 5 less 3 would be 2, past the target of 4.
    EXPECT_FLOAT_EQ(Math::MoveTowards(5.0f, 4.0f, 3.0f), 4.0f);

    const Quaternion to = Math::Euler(0, 90, 0);
    EXPECT_NEAR(Math::Angle(Math::RotateTowards(Math::Identity(), to, 30), Math::Identity()), 30.0f, 1e-2f);
    // The rotations are 90 degrees apart, so a limit of 500 ends on the target and does not turn
    // beyond it.
    EXPECT_NEAR(Math::Angle(Math::RotateTowards(Math::Identity(), to, 500), to), 0.0f, 1e-2f);

    // Direction and length have separate limits: 45 of the 90 degrees are turned, and the length
    // goes from 2 towards 1 by at most 0.5, giving 1.5.
    const Vector3 turned = Math::RotateTowards(Math::FORWARD * 2.0f, Math::RIGHT, 45, 0.5f);
    EXPECT_NEAR(Math::Angle(turned, Math::FORWARD), 45.0f, 1e-3f);
    EXPECT_NEAR(Math::Magnitude(turned), 1.5f, 1e-4f);
}

TEST(MathTest, ScalarHelpers) {
    // Lerp clamps its factor of 1.5 to 1 and stops at the end value; the unclamped form goes on to
    // 15.
    EXPECT_FLOAT_EQ(Math::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(10, 20, 15), 0.5f);
    // Equal ends would mean dividing by zero, so the answer is fixed at 0.
    EXPECT_FLOAT_EQ(Math::InverseLerp(3, 3, 7), 0.0f);
    EXPECT_FLOAT_EQ(Math::Clamp01(-2), 0.0f);
    // The short way from 350 to 10 crosses 0: +20, not -340.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20.0f);
    // The result stays in the range from 0 for negative input as well, unlike std::fmod, which
    // would keep -30.
    EXPECT_FLOAT_EQ(Math::Repeat(-30, 360), 330.0f);
    ExpectNear(Math::Flat({1, 2, 3}), {1, 0, 3});
    ExpectNear(Math::SafeNormalize(Math::ZERO), Math::ZERO);
}

}  // namespace
