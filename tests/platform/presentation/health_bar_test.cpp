/*
 * Checks how a bar turns a value and its range into a fill fraction, and when it counts as shown.
 * Each UpdateBar call supplies value, range and show flag together, while hideAtZero is a separate
 * setting that can override the flag.
 */
#include "platform/presentation/health_bar.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::HealthBar;

class HealthBarTest : public ::testing::Test {
protected:
    Platform::Engine _engine;
    HealthBar& _bar = Platform::GameObject::Create("Bar").AddComponent<HealthBar>();
};

TEST_F(HealthBarTest, FractionIsClampedAndSafeForAnEmptyRange) {
    struct Case {
        float value, min, max, fraction;
    };
    // For 3 in [2, 4] the fraction is (3 - 2) / (4 - 2) = 0.5. An empty or inverted range gives 0
    // instead of a division by zero or a negative span.
    for (const Case& c : {Case{5, 0, 10, 0.5f}, Case{12, 0, 10, 1.0f}, Case{-1, 0, 10, 0.0f},
                          Case{3, 2, 4, 0.5f}, Case{1, 0, 0, 0.0f}, Case{1, 2, 1, 0.0f}}) {
        _bar.UpdateBar(c.value, c.min, c.max, true);
        EXPECT_FLOAT_EQ(_bar.Fraction(), c.fraction) << c.value << " of [" << c.min << ", " << c.max << "]";
        // Only the fraction is clamped; 12 and -1 are kept as given.
        EXPECT_EQ(_bar.Value(), c.value);
        EXPECT_EQ(_bar.Max(), c.max);
    }
}

TEST_F(HealthBarTest, HideAtZeroHidesAnEmptyBarWhateverShowSays) {
    _bar.UpdateBar(0.0f, 0.0f, 1.0f, true);
    EXPECT_TRUE(_bar.IsShown());
    _bar.hideAtZero = true;
    // Takes effect without another UpdateBar, so the setting is consulted when IsShown is asked.
    EXPECT_FALSE(_bar.IsShown());
    _bar.UpdateBar(0.5f, 0.0f, 1.0f, true);
    EXPECT_TRUE(_bar.IsShown());
    _bar.UpdateBar(0.5f, 0.0f, 1.0f, false);
    EXPECT_FALSE(_bar.IsShown());
    EXPECT_EQ(_bar.UpdateCount(), 3);
}

}  // namespace
