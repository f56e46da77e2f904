/*
 * Drives buttons, sliders and fill images in a small test world and checks their placement,
 * clicks, dragging and value limits. Finger tests queue events through Input and then step the
 * world, which lets the widgets react; other tests call the widgets' methods directly. Screen
 * positions are in pixels with y growing upwards. The fixture sets the screen size first, because
 * the expected rectangles are worked out from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/fill_image.hpp"
#include "platform/ui/slider.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

// A 1000 x 2000 screen; every widget is 200 x 100 pixels centred at (500, 1000) unless moved.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() { Input::SetScreenSize({1000.0f, 2000.0f}); }

    // The world creates the widget and the test gets a reference to it, so the reference is good
    // only as long as the fixture's world.
    template <typename T>
    T& Make(const char* name) {
        T& widget = _world.CreateWith<T>(name);
        widget.size = {200.0f, 100.0f};
        return widget;
    }

    TestWorld _world;
};

// By default the widget's middle sits on the screen's middle, giving 500 ± 100 and 1000 ± 50. With
// anchor (0, 1) the reference point is the top left corner (0, 2000), and the offset moves it to
// (10, 1980). Pivot (0, 1) puts the widget's own top left corner there, so it spans x 10..210 and
// y 1880..1980.
TEST_F(WidgetTest, PlacementFollowsAnchorOffsetAndPivot) {
    auto& button = Make<Button>("Button");
    EXPECT_EQ(button.ScreenRectangle(), (ScreenRect{{400.0f, 950.0f}, {600.0f, 1050.0f}}));

    button.anchor = {0.0f, 1.0f};
    button.pivot = {0.0f, 1.0f};
    button.offset = {10.0f, -20.0f};
    EXPECT_EQ(button.ScreenRectangle(), (ScreenRect{{10.0f, 1880.0f}, {210.0f, 1980.0f}}));
}

TEST_F(WidgetTest, ButtonClicksOnlyWhenShownAndInteractable) {
    auto& button = Make<Button>("Button");
    int clicks = 0;
    button.OnClick.Add([&] { ++clicks; });

    EXPECT_TRUE(button.Click());
    button.interactable = false;
    EXPECT_FALSE(button.Click());
    button.interactable = true;
    button.gameObject().SetActive(false);
    EXPECT_FALSE(button.Click());
    // The two refused clicks neither raised the event nor raised the count.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.ClickCount(), 1);
}

TEST_F(WidgetTest, FingerClickNeedsDownAndUpOnTheButton) {
    auto& button = Make<Button>("Button");
    int clicks = 0;
    button.OnClick.Add([&] { ++clicks; });

    struct Case {
        Vector2 down;
        Vector2 up;
        int clicks;
    };
    const std::vector<Case> cases{
        {{500.0f, 1000.0f}, {500.0f, 1000.0f}, 1},  // a tap in the middle
        {{401.0f, 951.0f}, {599.0f, 1049.0f}, 1},   // down and up in opposite corners
        {{500.0f, 1000.0f}, {700.0f, 1000.0f}, 0},  // slid off before lifting
        {{700.0f, 1000.0f}, {500.0f, 1000.0f}, 0},  // went down beside it
        {{100.0f, 100.0f}, {100.0f, 100.0f}, 0},    // a tap elsewhere
    };
    for (const Case& c : cases) {
        clicks = 0;
        // Down and up are each followed by a step, so the button sees them in separate frames.
        // Finger 3 is used to show that a click is not tied to finger 0.
        Input::InjectFingerDown(3, c.down);
        _world.Step();
        Input::InjectFingerUp(3, c.up);
        _world.Step();
        EXPECT_EQ(clicks, c.clicks) << "down (" << c.down.x << ", " << c.down.y << ") up (" << c.up.x << ", "
                                    << c.up.y << ")";
    }

    // A hidden button ignores taps, and one shown again takes them.
    button.gameObject().SetActive(false);
    // The count still holds the last table row's result, so it is cleared before the hidden button
    // is tried.
    clicks = 0;
    _world.Tap({500.0f, 1000.0f});
    _world.Step();
    EXPECT_EQ(clicks, 0);
    button.gameObject().SetActive(true);
    _world.Tap({500.0f, 1000.0f});
    _world.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, SliderKeepsItsValueInRangeAndWhole) {
    auto& slider = Make<Slider>("Slider");
    std::vector<float> changes;
    slider.OnValueChanged.Add([&](float v) { changes.push_back(v); });

    struct Case {
        float min;
        float max;
        bool whole;
        float set;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In whole mode 2.5 rounds up to 3, but with a maximum of 2.5 the result is 2, the largest
    // whole number that fits. NaN becomes the minimum, and an upside-down range of 3 to 1 yields
    // its maximum.
    const std::vector<Case> cases{
        {0.0f, 1.0f, false, 0.25f, 0.25f}, {0.0f, 1.0f, false, 2.0f, 1.0f}, {0.0f, 1.0f, false, -1.0f, 0.0f},
        {0.0f, 5.0f, true, 2.4f, 2.0f},    {0.0f, 5.0f, true, 2.5f, 3.0f},  {0.0f, 5.0f, true, 9.0f, 5.0f},
        {0.0f, 2.5f, true, 2.5f, 2.0f},    {0.0f, 5.0f, false, nan, 0.0f},  {3.0f, 1.0f, false, 2.0f, 1.0f},
    };
    // One slider serves all rows, so it passes through mixed ranges while the limits are changed.
    // The value is checked only after the row's own SetValue.
    for (const Case& c : cases) {
        slider.SetMinValue(c.min);
        slider.SetMaxValue(c.max);
        slider.SetWholeNumbers(c.whole);
        slider.SetValue(c.set);
        EXPECT_EQ(slider.Value(), c.expected)
            << "range [" << c.min << ", " << c.max << "] whole " << c.whole << " set " << c.set;
    }

    // Narrowing the range pulls the value in and reports the change once.
    slider.SetMinValue(0.0f);
    slider.SetMaxValue(10.0f);
    slider.SetWholeNumbers(true);
    slider.SetValue(7.0f);
    // Drops the events from the table and the setup, so that only the narrowing from 10 to 4 is
    // recorded.
    changes.clear();
    slider.SetMaxValue(4.0f);
    EXPECT_EQ(slider.Value(), 4.0f);
    slider.SetValue(4.0f);  // unchanged: no event
    EXPECT_EQ(changes, (std::vector<float>{4.0f}));
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
}

TEST_F(WidgetTest, SliderFollowsADraggingFinger) {
    auto& slider = Make<Slider>("Slider");  // x from 400 to 600
    slider.SetMaxValue(4.0f);
    slider.SetWholeNumbers(true);

    // 450 lies a quarter of the way from 400 to 600, and a quarter of 4 is 1.
    Input::InjectFingerDown(0, {450.0f, 1000.0f});
    _world.Step();
    EXPECT_TRUE(slider.IsDragged());
    EXPECT_EQ(slider.Value(), 1.0f);

    Input::InjectFingerMove(0, {900.0f, 1500.0f});  // past the end, off the slider: still dragged
    _world.Step();
    EXPECT_EQ(slider.Value(), 4.0f);

    // The lifting position still counts: 550 is three quarters of the way, which gives 3, and only
    // then does the drag end.
    Input::InjectFingerUp(0, {550.0f, 1000.0f});
    _world.Step();
    EXPECT_FALSE(slider.IsDragged());
    EXPECT_EQ(slider.Value(), 3.0f);

    // A finger that goes down beside the slider leaves it alone.
    Input::InjectFingerDown(1, {100.0f, 1000.0f});
    _world.Step();
    EXPECT_FALSE(slider.IsDragged());
    EXPECT_EQ(slider.Value(), 3.0f);
}

// Loading must apply the same rules as SetValue: 7.6 is neither whole nor within 0..3, and ends up
// as 3.
TEST_F(WidgetTest, SliderValueFromDataIsBroughtIntoRange) {
    _world.LoadSceneFromText(R"({"objects": [{"name": "S", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 3, "wholeNumbers": true, "value": 7.6}]}]})");
    const Slider* slider = _world.world().FindObjectOfType<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Value(), 3.0f);
}

// Infinity is clamped like a large number, while NaN, which compares false with both limits, has
// to come out as 0.
TEST_F(WidgetTest, FillImageClampsItsFill) {
    auto& image = Make<FillImage>("Image");
    const std::vector<std::pair<float, float>> cases{{0.25f, 0.25f},
                                                     {-1.0f, 0.0f},
                                                     {3.0f, 1.0f},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                                     {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& [set, expected] : cases) {
        image.SetFillAmount(set);
        EXPECT_EQ(image.FillAmount(), expected) << set;
    }
}

}  // namespace
