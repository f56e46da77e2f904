/*
 * Drives the static Tween functions against one game object and checks both the transform and the
 * returned TweenHandle as the engine steps. Tweens advance with _engine.Step, one 1/60 s frame at
 * a time, while Complete and Kill act at once. The last test builds its own engines, since it
 * needs a handle to outlive the engine that made it.
 */
#include "platform/presentation/tween.hpp"

#include <gtest/gtest.h>

#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"

namespace {

using Platform::GameObject;
using Platform::Tween;
using Platform::TweenHandle;
using Platform::Vector3;

// An engine set up as hosts set theirs up: with the tween system listed.
struct TweenEngine : Platform::Engine {
    TweenEngine() { ListSystem<Platform::TweenSystem>(); }
};

class TweenTest : public ::testing::Test {
protected:
    TweenEngine _engine;  // 1/60 s frames
    GameObject& _target = GameObject::Create("Target");
};

TEST_F(TweenTest, PunchScaleSwingsAndEndsAtTheStartScaleAfterItsDuration) {
    _target.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    const TweenHandle punch = Tween::PunchScale(_target, {0.5f, -0.25f, 0.5f}, 0.1f, 10, 1.0f);
    EXPECT_TRUE(punch.IsActive());

    // A swing can pass through the start scale on a single frame, so one differing frame out of
    // five is enough.
    bool moved = false;
    for (int frame = 1; frame <= 5; ++frame) {
        _engine.Step();
        EXPECT_TRUE(punch.IsActive()) << "frame " << frame;
        moved = moved || _target.transform().localScale() != Vector3{2.0f, 2.0f, 2.0f};
    }
    EXPECT_TRUE(moved);
    _engine.Step();  // the sixth frame completes 0.1 s
    EXPECT_FALSE(punch.IsActive());
    EXPECT_EQ(_target.transform().localScale(), (Vector3{2.0f, 2.0f, 2.0f}));
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndTheHandleStaysInactive) {
    const TweenHandle punch = Tween::PunchScale(_target, {1.0f, 1.0f, 1.0f}, 1.0f);
    _engine.Step();
    _engine.Step();
    punch.Complete();
    EXPECT_FALSE(punch.IsActive());
    EXPECT_EQ(_target.transform().localScale(), Platform::Math::ONE);

    // A new tween reuses the slot; the old handle must not see it.
    const TweenHandle next = Tween::PunchScale(_target, {1.0f, 1.0f, 1.0f}, 1.0f);
    EXPECT_TRUE(next.IsActive());
    EXPECT_FALSE(punch.IsActive());
    punch.Complete();  // no effect on the new one
    EXPECT_TRUE(next.IsActive());
}

TEST_F(TweenTest, DestroyingTheTargetEndsTheTween) {
    const TweenHandle move = Tween::LocalMove(_target, {5.0f, 0.0f, 0.0f}, 1.0f);
    Platform::Destroy(_target);
    // The move lasts 60 frames, so after a single step it is the loss of the target that must have
    // ended it.
    _engine.Step();
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, YoyoLocalMoveGoesThereAndBackForever) {
    // A loop count of -1 repeats without end; each leg lasts 0.5 s, so out and back take 60
    // frames.
    const TweenHandle move = Tween::LocalMove(_target, {6.0f, 0.0f, 0.0f}, 0.5f, Platform::Ease::Linear, -1,
                                              Platform::LoopType::Yoyo);
    // 15 frames are 0.25 s of a 0.5 s leg, and linear easing gives x = 6 * 0.5 = 3.
    for (int i = 0; i < 15; ++i) _engine.Step();  // 0.25 s: half way out
    EXPECT_NEAR(_target.transform().localPosition().x, 3.0f, 1e-3f);
    for (int i = 0; i < 30; ++i) _engine.Step();  // 0.75 s: half way back
    EXPECT_NEAR(_target.transform().localPosition().x, 3.0f, 1e-3f);
    for (int i = 0; i < 15; ++i) _engine.Step();  // 1.0 s: back at the start, still running
    EXPECT_NEAR(_target.transform().localPosition().x, 0.0f, 1e-3f);
    EXPECT_TRUE(move.IsActive());
    move.Kill();
    EXPECT_FALSE(move.IsActive());
}

TEST(TweenLifetimeTest, HandlesOfAnEngineThatShutDownReadInactive) {
    // Declared outside the block so that it outlives the engine destroyed at the closing brace.
    TweenHandle stale;
    {
        TweenEngine first;
        stale = Tween::PunchScale(GameObject::Create("Target"), {1.0f, 0.0f, 0.0f}, 1.0f);
        EXPECT_TRUE(stale.IsActive());
    }
    EXPECT_FALSE(stale.IsActive());  // no engine at all
    TweenEngine second;
    const TweenHandle fresh = Tween::PunchScale(GameObject::Create("Target"), {1.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(fresh.IsActive());
    // A tween made by the second engine must not bring the first engine's handle back to life.
    EXPECT_FALSE(stale.IsActive());
    EXPECT_FALSE(TweenHandle{}.IsActive());
}

}  // namespace
