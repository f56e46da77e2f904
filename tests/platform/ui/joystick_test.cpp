/*
 * Drives a joystick component with injected fingers and checks the direction it reports. Finger
 * events take effect when the engine steps, so each group of injections is followed by a Step
 * before anything is read. SetDirection and SetEnabled are expected to show at once, without a
 * step. Positions are pixels with y growing upwards.
 */
#include "platform/ui/joystick.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::Input;
using Platform::Joystick;
using Platform::Vector2;

// Screen 1000 x 2000 and a handle range of 0.1 screen widths: 100 px of travel per unit.
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() {
        Input::SetScreenSize({1000.0f, 2000.0f});
        _stick.radius = 0.1f;
    }

    void ExpectDirection(Vector2 expected) {
        const Vector2 d = _stick.Direction();
        EXPECT_NEAR(d.x, expected.x, 1e-5f);
        EXPECT_NEAR(d.y, expected.y, 1e-5f);
    }

    // Members are built in declaration order, so the engine exists before the game object is
    // created.
    Platform::Engine _engine;
    Joystick& _stick = Platform::GameObject::Create("Joystick").AddComponent<Joystick>();
};

TEST_F(JoystickTest, FloatingStickFollowsTheFingerFromWhereItWentDown) {
    Input::InjectFingerDown(0, {300.0f, 400.0f});
    _engine.Step();
    EXPECT_TRUE(_stick.IsHeld());
    ExpectDirection({0.0f, 0.0f});

    // 50 px right of the touch point, divided by 100 px per unit, gives 0.5.
    Input::InjectFingerMove(0, {350.0f, 400.0f});
    _engine.Step();
    ExpectDirection({0.5f, 0.0f});

    Input::InjectFingerMove(0, {300.0f, 100.0f});  // 3 units down: capped at length 1
    _engine.Step();
    ExpectDirection({0.0f, -1.0f});

    Input::InjectFingerUp(0, {300.0f, 100.0f});
    _engine.Step();
    EXPECT_FALSE(_stick.IsHeld());
    ExpectDirection({0.0f, 0.0f});
}

TEST_F(JoystickTest, OnlyTheFirstFingerInsideTheAreaTakesTheStick) {
    Input::InjectFingerDown(0, {500.0f, 1900.0f});  // top of the screen: outside the area
    _engine.Step();
    EXPECT_FALSE(_stick.IsHeld());

    Input::InjectFingerDown(1, {200.0f, 200.0f});
    Input::InjectFingerDown(2, {800.0f, 200.0f});
    _engine.Step();
    // Finger 1 went down first and owns the stick. If finger 2 counted, its 100 px move would read
    // as x = 1; finger 1's 50 px upwards gives y = 0.5.
    Input::InjectFingerMove(2, {900.0f, 200.0f});
    Input::InjectFingerMove(1, {200.0f, 250.0f});
    _engine.Step();
    ExpectDirection({0.0f, 0.5f});

    Input::InjectFingerUp(2, {900.0f, 200.0f});  // another finger lifting keeps the stick held
    _engine.Step();
    EXPECT_TRUE(_stick.IsHeld());
}

TEST_F(JoystickTest, FixedStickCentresAtItsPlaceAndDeadZoneReadsZero) {
    _stick.mode = Platform::JoystickMode::Fixed;
    // Each axis is a fraction of its own screen dimension: 0.5 of 1000 and 0.1 of 2000.
    _stick.fixedCenter = {0.5f, 0.1f};  // (500, 200)
    _stick.deadZone = 0.2f;
    Input::InjectFingerDown(0, {510.0f, 200.0f});  // 0.1 off centre: inside the dead zone
    _engine.Step();
    ExpectDirection({0.0f, 0.0f});
    // 60 px left of the centre reads as the plain -0.6. Outside the dead zone the value is not
    // rescaled; stretching the range 0.2 to 1 would give -0.5.
    Input::InjectFingerMove(0, {440.0f, 200.0f});
    _engine.Step();
    ExpectDirection({-0.6f, 0.0f});
}

TEST_F(JoystickTest, InjectedDirectionIsClampedPerAxisAndYieldsToAFinger) {
    // Clamping per axis cuts x from 2 to 1 and leaves y at -0.3, whereas scaling to length 1 would
    // shrink y too.
    _stick.SetDirection({2.0f, -0.3f});
    ExpectDirection({1.0f, -0.3f});
    Input::InjectFingerDown(0, {300.0f, 300.0f});
    _engine.Step();
    ExpectDirection({0.0f, 0.0f});  // the finger holds the stick at its centre
    Input::InjectFingerUp(0, {300.0f, 300.0f});
    _engine.Step();
    // The injected direction was kept while the finger held the stick, and applies again on
    // release.
    ExpectDirection({1.0f, -0.3f});
    _stick.SetDirection({0.0f, 0.0f});
    ExpectDirection({0.0f, 0.0f});
}

TEST_F(JoystickTest, DisabledStickLetsGoAndIgnoresFingers) {
    Input::InjectFingerDown(0, {300.0f, 300.0f});
    _engine.Step();
    _stick.SetEnabled(false);
    EXPECT_FALSE(_stick.IsHeld());
    // Finger 0 was never lifted, so neither an old nor a new finger may take a disabled stick.
    Input::InjectFingerDown(1, {300.0f, 300.0f});
    _engine.Step();
    EXPECT_FALSE(_stick.IsHeld());
}

}  // namespace
