/*
 * Exercises the float, bool and trigger parameters of an animator, reached by name or by an id
 * obtained beforehand. The kinds are separate stores: one name can be read as each kind without
 * the values mixing. A trigger holds a pending state, which consuming or resetting clears, and a
 * count of how often it was set, which neither of them lowers.
 */
#include "platform/presentation/animator.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::Animator;

class AnimatorTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the engine exists before the actor is created and
    // is destroyed after the reference goes.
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
    // Frames alone must not clear a trigger; it waits until something consumes it.
    _engine.Step();
    _engine.Step();
    EXPECT_TRUE(_animator.GetTrigger("Special"));
    EXPECT_TRUE(_animator.ConsumeTrigger("Special"));
    EXPECT_FALSE(_animator.GetTrigger("Special"));
    // Consuming reports whether the trigger was pending, so one set satisfies only one consumer.
    EXPECT_FALSE(_animator.ConsumeTrigger("Special"));

    _animator.SetTrigger("Special");
    _animator.ResetTrigger("Special");
    EXPECT_FALSE(_animator.GetTrigger("Special"));
    // Both sets count, though one was consumed and the other reset; a name that was never set
    // counts 0.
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

TEST_F(AnimatorTest, ParameterIdsSetWhatTheNameReadsAndNothingElsewhere) {
    const Animator::ParameterId moving = _animator.FloatParameter("Moving");
    const Animator::ParameterId aware = _animator.BoolParameter("Aware");
    const Animator::ParameterId fire = _animator.TriggerParameter("Fire");
    EXPECT_EQ(_animator.GetFloat("Moving"), 0.0f);  // made, not set
    EXPECT_EQ(_animator.TriggerCount("Fire"), 0);

    _animator.SetFloat(moving, 1.5f);
    _animator.SetBool(aware, true);
    _animator.SetTrigger(fire);
    // Reads the 1.5 written through the id and writes 2.5 by name, so a split between the two
    // routes would show in the next check.
    _animator.SetFloat("Moving", _animator.GetFloat("Moving") + 1.0f);  // names reach the same ones
    EXPECT_EQ(_animator.GetFloat("Moving"), 2.5f);
    EXPECT_TRUE(_animator.GetBool("Aware"));
    EXPECT_EQ(_animator.TriggerCount("Fire"), 1);
    _animator.SetFloat(_animator.FloatParameter("Moving"), 2.5f);  // found again: the same one

    // A default id or one of another kind sets nothing.
    _animator.SetFloat(Animator::ParameterId{}, 9.0f);
    // An id carries its kind: the bool id given to SetFloat must neither change a float nor create
    // one under "Aware".
    _animator.SetFloat(aware, 9.0f);
    _animator.SetTrigger(moving);
    EXPECT_EQ(_animator.GetFloat("Moving"), 2.5f);
    EXPECT_EQ(_animator.GetFloat("Aware"), 0.0f);
    EXPECT_EQ(_animator.TriggerCount("Moving"), 0);
}

}  // namespace
