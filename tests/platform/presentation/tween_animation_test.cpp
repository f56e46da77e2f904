/*
 * Plays a TweenAnimation component on game objects by stepping a real engine frame by frame, then
 * reads the transforms back. Each test fills in the component's settings first, starts it through
 * Restart or playOnStart, and advances time with Run. Frames last 1/60 s, so a duration of 0.1 s
 * takes six of them.
 */
#include "platform/presentation/tween_animation.hpp"

#include <gtest/gtest.h>

#include "platform/presentation/tween.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"

namespace {

using Platform::GameObject;
using Platform::TweenAnimation;
using Platform::TweenAnimationType;
using Platform::Vector3;

// An engine set up as hosts set theirs up: with the tween system listed.
struct TweenEngine : Platform::Engine {
    TweenEngine() { ListSystem<Platform::TweenSystem>(); }
};

class TweenAnimationTest : public ::testing::Test {
protected:
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) _engine.Step();
    }

    TweenEngine _engine;  // 1/60 s frames
    // Members are built in declaration order, so the engine already exists when Create, which is
    // passed no engine, makes the object.
    GameObject& _gun = GameObject::Create("Gun");
    TweenAnimation& _recoil = _gun.AddComponent<TweenAnimation>();
};

TEST_F(TweenAnimationTest, RestartRewindsARunningPunchAndRestartsAnEndedOneWithoutDrift) {
    _gun.transform().SetLocalPosition({0.0f, 1.0f, 0.5f});
    _recoil.animation = TweenAnimationType::PunchPosition;
    _recoil.value = {0.0f, 0.0f, -0.2f};
    _recoil.duration = 0.1f;
    _recoil.Restart();
    EXPECT_TRUE(_recoil.IsPlaying());
    Run(3);
    EXPECT_NE(_gun.transform().localPosition(), (Vector3{0.0f, 1.0f, 0.5f}));
    _recoil.Restart();  // mid-swing: back to the start value and time
    EXPECT_EQ(_gun.transform().localPosition(), (Vector3{0.0f, 1.0f, 0.5f}));
    Run(6);
    EXPECT_FALSE(_recoil.IsPlaying());
    EXPECT_EQ(_gun.transform().localPosition(), (Vector3{0.0f, 1.0f, 0.5f}));
    // A punch that kept a small offset at its end would take that as its new start here, and the
    // error would grow with each restart.
    _recoil.Restart();
    Run(6);
    EXPECT_EQ(_gun.transform().localPosition(), (Vector3{0.0f, 1.0f, 0.5f}));
    EXPECT_EQ(_recoil.RestartCount(), 3);
}

TEST_F(TweenAnimationTest, ALocalMoveRestartsFromWhereItFirstStarted) {
    _recoil.animation = TweenAnimationType::LocalMove;
    _recoil.value = {0.0f, 0.0f, 2.0f};
    _recoil.duration = 0.1f;
    _recoil.Restart();
    Run(6);
    EXPECT_EQ(_gun.transform().localPosition(), (Vector3{0.0f, 0.0f, 2.0f}));
    _recoil.Restart();
    // The first run ended at z = 2; restarting must return to the z = 0 it began from, not move
    // from 2 to 2.
    EXPECT_EQ(_gun.transform().localPosition(), Platform::Math::ZERO);
    Run(3);
    EXPECT_NEAR(_gun.transform().localPosition().z, 1.0f, 0.05f);
}

TEST_F(TweenAnimationTest, PlaysOnStartOnRequestAnimatesItsTargetAndEndsWithItsComponent) {
    GameObject& other = GameObject::Create("Other");
    GameObject& holder = GameObject::Create("Holder");
    TweenAnimation& bump = holder.AddComponent<TweenAnimation>();
    bump.target = Platform::Ref<GameObject>(other);
    bump.animation = TweenAnimationType::PunchScale;
    bump.value = {0.5f, 0.5f, 0.5f};
    bump.duration = 1.0f;
    bump.playOnStart = true;
    Run(2);
    EXPECT_TRUE(bump.IsPlaying());
    EXPECT_NE(other.transform().localScale(), Platform::Math::ONE);
    EXPECT_EQ(holder.transform().localScale(), Platform::Math::ONE);

    // Two of the tween's 60 frames have run, so it must end because its component went, not
    // because its time was up.
    Platform::Destroy(bump);
    Run(1);
    EXPECT_EQ(Platform::Tween::ActiveCount(), 0u);
}

}  // namespace
