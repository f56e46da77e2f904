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
        stick.radius = 0.1f;
    }

    void ExpectDirection(Vector2 expected) {
        const Vector2 d = stick.Direction();
        EXPECT_NEAR(d.x, expected.x, 1e-5f);
        EXPECT_NEAR(d.y, expected.y, 1e-5f);
    }

    Platform::Engine engine;
    Joystick& stick = Platform::GameObject::Create("Joystick").AddComponent<Joystick>();
};

TEST_F(JoystickTest, FloatingStickFollowsTheFingerFromWhereItWentDown) {
    Input::InjectFingerDown(0, {300.0f, 400.0f});
    engine.Step();
    EXPECT_TRUE(stick.IsHeld());
    ExpectDirection({0.0f, 0.0f});

    Input::InjectFingerMove(0, {350.0f, 400.0f});
    engine.Step();
    ExpectDirection({0.5f, 0.0f});

    Input::InjectFingerMove(0, {300.0f, 100.0f});  // 3 units down: capped at length 1
    engine.Step();
    ExpectDirection({0.0f, -1.0f});

    Input::InjectFingerUp(0, {300.0f, 100.0f});
    engine.Step();
    EXPECT_FALSE(stick.IsHeld());
    ExpectDirection({0.0f, 0.0f});
}

TEST_F(JoystickTest, OnlyTheFirstFingerInsideTheAreaTakesTheStick) {
    Input::InjectFingerDown(0, {500.0f, 1900.0f});  // top of the screen: outside the area
    engine.Step();
    EXPECT_FALSE(stick.IsHeld());

    Input::InjectFingerDown(1, {200.0f, 200.0f});
    Input::InjectFingerDown(2, {800.0f, 200.0f});
    engine.Step();
    Input::InjectFingerMove(2, {900.0f, 200.0f});
    Input::InjectFingerMove(1, {200.0f, 250.0f});
    engine.Step();
    ExpectDirection({0.0f, 0.5f});

    Input::InjectFingerUp(2, {900.0f, 200.0f});  // another finger lifting keeps the stick held
    engine.Step();
    EXPECT_TRUE(stick.IsHeld());
}

TEST_F(JoystickTest, FixedStickCentresAtItsPlaceAndDeadZoneReadsZero) {
    stick.mode = Platform::JoystickMode::Fixed;
    stick.fixedCenter = {0.5f, 0.1f};  // (500, 200)
    stick.deadZone = 0.2f;
    Input::InjectFingerDown(0, {510.0f, 200.0f});  // 0.1 off centre: inside the dead zone
    engine.Step();
    ExpectDirection({0.0f, 0.0f});
    Input::InjectFingerMove(0, {440.0f, 200.0f});
    engine.Step();
    ExpectDirection({-0.6f, 0.0f});
}

TEST_F(JoystickTest, InjectedDirectionIsClampedPerAxisAndYieldsToAFinger) {
    stick.SetDirection({2.0f, -0.3f});
    ExpectDirection({1.0f, -0.3f});
    Input::InjectFingerDown(0, {300.0f, 300.0f});
    engine.Step();
    ExpectDirection({0.0f, 0.0f});  // the finger holds the stick at its centre
    Input::InjectFingerUp(0, {300.0f, 300.0f});
    engine.Step();
    ExpectDirection({1.0f, -0.3f});
    stick.SetDirection({0.0f, 0.0f});
    ExpectDirection({0.0f, 0.0f});
}

TEST_F(JoystickTest, DisabledStickLetsGoAndIgnoresFingers) {
    Input::InjectFingerDown(0, {300.0f, 300.0f});
    engine.Step();
    stick.SetEnabled(false);
    EXPECT_FALSE(stick.IsHeld());
    Input::InjectFingerDown(1, {300.0f, 300.0f});
    engine.Step();
    EXPECT_FALSE(stick.IsHeld());
}

}  // namespace
