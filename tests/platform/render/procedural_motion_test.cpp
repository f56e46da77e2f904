/*
 * Checks the poses worked out for a figure from plain numbers: how much it moves, the time, and
 * the seconds since its last attack, special or death. Evaluation is static and takes all its
 * state from the input, so each test fills in an input, evaluates it and inspects the offset,
 * roll, scale or matrix that comes back. Where the pose matters more than its parts, the tests
 * follow the top of the figure's head through the matrix.
 */
#include "platform/render/procedural_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Platform {
namespace {

// Where the top of a 1.8-unit figure ends up under the pose.
Vector3 Head(const MotionPose& pose) { return Vector3(pose.Matrix() * glm::vec4(0.0f, 1.8f, 0.0f, 1.0f)); }

TEST(ProceduralMotion, StandingStillIsTheRestPose) {
    const MotionPose pose = ProceduralMotion::Evaluate({});
    EXPECT_TRUE(pose.IsRest());
    EXPECT_EQ(pose.Matrix(), glm::mat4(1.0f));
}

TEST(ProceduralMotion, WalkingBobsSwaysAndLeansForwardWithTheAmount) {
    float lowest = 1.0f;
    float highest = -1.0f;
    for (int i = 0; i < 100; ++i) {
        MotionInput input;
        input.moving = 1.0f;
        // Samples one second of the gait in steps of 0.01 s, so that both the low point and the
        // peak of the bob are met closely enough for the limits below.
        input.time = static_cast<float>(i) * 0.01f;
        const MotionPose pose = ProceduralMotion::Evaluate(input);
        lowest = std::min(lowest, pose.offset.y);
        highest = std::max(highest, pose.offset.y);
        EXPECT_GT(Head(pose).z, 0.1f) << "leans toward its facing (+z)";
        EXPECT_LE(std::abs(pose.rollDegrees), 4.5f);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.01f);
    EXPECT_GT(highest, 0.07f);

    // Amounts are clamped to [0, 1]; garbage reads as standing.
    MotionInput fast;
    fast.moving = 25.0f;  // some controllers feed squared speeds
    fast.time = 0.3f;
    MotionInput full = fast;
    full.moving = 1.0f;
    // Both inputs share time and phase, and 25 clamps to exactly 1, so the matrices can be
    // compared without a tolerance.
    EXPECT_EQ(ProceduralMotion::Evaluate(fast).Matrix(), ProceduralMotion::Evaluate(full).Matrix());
    MotionInput broken;
    // NaN compares false with everything, so a bare std::clamp would pass it on into the pose.
    broken.moving = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(ProceduralMotion::Evaluate(broken).IsRest());

    // A different phase puts a neighbour at another point of its gait.
    MotionInput other = full;
    other.phase = 1.3f;
    EXPECT_NE(ProceduralMotion::Evaluate(other).offset.y, ProceduralMotion::Evaluate(full).offset.y);
}

TEST(ProceduralMotion, AttackLungesAndSpecialHopsThenBothSettle) {
    MotionInput attack;
    attack.sinceAttack = ProceduralMotion::ATTACK_SECONDS * 0.5f;
    const MotionPose lunge = ProceduralMotion::Evaluate(attack);
    EXPECT_GT(lunge.offset.z, 0.15f);
    EXPECT_GT(Head(lunge).z, 0.5f);
    // The end of the attack is exclusive: at exactly ATTACK_SECONDS the pose is already back at
    // rest.
    attack.sinceAttack = ProceduralMotion::ATTACK_SECONDS;
    EXPECT_TRUE(ProceduralMotion::Evaluate(attack).IsRest());

    MotionInput special;
    special.sinceSpecial = ProceduralMotion::SPECIAL_SECONDS * 0.3f;
    EXPECT_GT(ProceduralMotion::Evaluate(special).offset.y, 0.2f);
    special.sinceSpecial = ProceduralMotion::SPECIAL_SECONDS * 0.8f;
    const MotionPose landing = ProceduralMotion::Evaluate(special);
    EXPECT_LT(landing.scale.y, 1.0f) << "squashes as it lands";
    EXPECT_GT(landing.scale.x, 1.0f);
}

TEST(ProceduralMotion, DeathTopplesBackwardsLiesStillAndSinksOverridingEverything) {
    MotionInput input;
    // Walking and an attack are left switched on for the whole test, so every check below also
    // shows that death wins over them.
    input.moving = 1.0f;
    input.sinceAttack = 0.1f;
    input.sinceDeath = 0.0f;
    EXPECT_NEAR(Head(ProceduralMotion::Evaluate(input)).y, 1.8f, 0.05f) << "falls from standing";

    input.sinceDeath = ProceduralMotion::DEATH_SECONDS + 0.5f;
    const MotionPose down = ProceduralMotion::Evaluate(input);
    const Vector3 head = Head(down);
    EXPECT_LT(head.y, 0.5f) << "lying on the ground";
    EXPECT_LT(head.z, -1.0f) << "on its back";

    input.time = 5.0f;  // the gait no longer plays on a corpse
    EXPECT_EQ(ProceduralMotion::Evaluate(input).Matrix(), down.Matrix());

    input.sinceDeath = ProceduralMotion::SINK_DELAY + 3.0f;
    EXPECT_LT(ProceduralMotion::Evaluate(input).offset.y, down.offset.y - 0.1f) << "a corpse sinks in";
}

}  // namespace
}  // namespace Platform
