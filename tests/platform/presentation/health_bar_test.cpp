#include "platform/presentation/health_bar.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::HealthBar;

class HealthBarTest : public ::testing::Test {
protected:
    Platform::Engine engine;
    HealthBar& bar = Platform::GameObject::Create("Bar").AddComponent<HealthBar>();
};

TEST_F(HealthBarTest, FractionIsClampedAndSafeForAnEmptyRange) {
    struct Case {
        float value, min, max, fraction;
    };
    for (const Case& c : {Case{5, 0, 10, 0.5f}, Case{12, 0, 10, 1.0f}, Case{-1, 0, 10, 0.0f},
                          Case{3, 2, 4, 0.5f}, Case{1, 0, 0, 0.0f}, Case{1, 2, 1, 0.0f}}) {
        bar.UpdateBar(c.value, c.min, c.max, true);
        EXPECT_FLOAT_EQ(bar.Fraction(), c.fraction) << c.value << " of [" << c.min << ", " << c.max << "]";
        EXPECT_EQ(bar.Value(), c.value);
        EXPECT_EQ(bar.Max(), c.max);
    }
}

TEST_F(HealthBarTest, HideAtZeroHidesAnEmptyBarWhateverShowSays) {
    bar.UpdateBar(0.0f, 0.0f, 1.0f, true);
    EXPECT_TRUE(bar.IsShown());
    bar.hideAtZero = true;
    EXPECT_FALSE(bar.IsShown());
    bar.UpdateBar(0.5f, 0.0f, 1.0f, true);
    EXPECT_TRUE(bar.IsShown());
    bar.UpdateBar(0.5f, 0.0f, 1.0f, false);
    EXPECT_FALSE(bar.IsShown());
    EXPECT_EQ(bar.UpdateCount(), 3);
}

}  // namespace
