#include "platform/presentation/animator.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::Animator;

class AnimatorTest : public ::testing::Test {
protected:
    Platform::Engine _engine;
    Animator& _animator = Platform::GameObject::Create("Actor").AddComponent<Animator>();
};

TEST_F(AnimatorTest, UnsetParametersReadAsZeroAndKindsAreSeparate) {
    EXPECT_EQ(_animator.GetFloat("Moving"), 0.0f);
    EXPECT_FALSE(_animator.GetBool("Moving"));
    EXPECT_FALSE(_animator.GetTrigger("Moving"));

    _animator.SetFloat("Moving", 0.5f);
    _animator.SetBool("Aware", true);
    EXPECT_EQ(_animator.GetFloat("Moving"), 0.5f);
    EXPECT_FALSE(_animator.GetBool("Moving"));
    EXPECT_TRUE(_animator.GetBool("Aware"));
    EXPECT_EQ(_animator.GetFloat("Aware"), 0.0f);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilConsumedOrReset) {
    _animator.SetTrigger("Special");
    _engine.Step();
    _engine.Step();
    EXPECT_TRUE(_animator.GetTrigger("Special"));
    EXPECT_TRUE(_animator.ConsumeTrigger("Special"));
    EXPECT_FALSE(_animator.GetTrigger("Special"));
    EXPECT_FALSE(_animator.ConsumeTrigger("Special"));

    _animator.SetTrigger("Special");
    _animator.ResetTrigger("Special");
    EXPECT_FALSE(_animator.GetTrigger("Special"));
    EXPECT_EQ(_animator.TriggerCount("Special"), 2);
    EXPECT_EQ(_animator.TriggerCount("Attack1"), 0);
}

TEST_F(AnimatorTest, ResetAllTriggersKeepsCountsAndOtherParameters) {
    _animator.SetTrigger("Attack1");
    _animator.SetTrigger("Attack2");
    _animator.SetFloat("Moving", 2.0f);
    _animator.ResetAllTriggers();
    EXPECT_FALSE(_animator.GetTrigger("Attack1"));
    EXPECT_FALSE(_animator.GetTrigger("Attack2"));
    EXPECT_EQ(_animator.TriggerCount("Attack1"), 1);
    EXPECT_EQ(_animator.GetFloat("Moving"), 2.0f);
}

}  // namespace
