#include "platform/presentation/animator.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::Animator;

class AnimatorTest : public ::testing::Test {
protected:
    Platform::Engine engine;
    Animator& animator = Platform::GameObject::Create("Actor").AddComponent<Animator>();
};

TEST_F(AnimatorTest, UnsetParametersReadAsZeroAndKindsAreSeparate) {
    EXPECT_EQ(animator.GetFloat("Moving"), 0.0f);
    EXPECT_FALSE(animator.GetBool("Moving"));
    EXPECT_FALSE(animator.GetTrigger("Moving"));

    animator.SetFloat("Moving", 0.5f);
    animator.SetBool("Aware", true);
    EXPECT_EQ(animator.GetFloat("Moving"), 0.5f);
    EXPECT_FALSE(animator.GetBool("Moving"));
    EXPECT_TRUE(animator.GetBool("Aware"));
    EXPECT_EQ(animator.GetFloat("Aware"), 0.0f);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilConsumedOrReset) {
    animator.SetTrigger("Special");
    engine.Step();
    engine.Step();
    EXPECT_TRUE(animator.GetTrigger("Special"));
    EXPECT_TRUE(animator.ConsumeTrigger("Special"));
    EXPECT_FALSE(animator.GetTrigger("Special"));
    EXPECT_FALSE(animator.ConsumeTrigger("Special"));

    animator.SetTrigger("Special");
    animator.ResetTrigger("Special");
    EXPECT_FALSE(animator.GetTrigger("Special"));
    EXPECT_EQ(animator.TriggerCount("Special"), 2);
    EXPECT_EQ(animator.TriggerCount("Attack1"), 0);
}

TEST_F(AnimatorTest, ResetAllTriggersKeepsCountsAndOtherParameters) {
    animator.SetTrigger("Attack1");
    animator.SetTrigger("Attack2");
    animator.SetFloat("Moving", 2.0f);
    animator.ResetAllTriggers();
    EXPECT_FALSE(animator.GetTrigger("Attack1"));
    EXPECT_FALSE(animator.GetTrigger("Attack2"));
    EXPECT_EQ(animator.TriggerCount("Attack1"), 1);
    EXPECT_EQ(animator.GetFloat("Moving"), 2.0f);
}

}  // namespace
