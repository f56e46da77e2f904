#include "platform/render/display_settings.hpp"

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(DisplaySettings, FrameCapsOtherThan30Or60MeanTheDisplaysRateAndLowQualityDropsShadows) {
    for (const auto& [asked, kept] : {std::pair{30, 30}, {60, 60}, {0, 0}, {45, 0}, {-1, 0}, {1000, 0}}) {
        DisplaySettings::SetFrameCap(asked);
        EXPECT_EQ(DisplaySettings::frameCap(), kept) << asked;
    }
    RenderSettings base;
    base.shadows = true;
    base.fogEnd = 77.0f;
    EXPECT_TRUE(DisplaySettings::WithQuality(base, QualityLevel::High).shadows);
    const RenderSettings low = DisplaySettings::WithQuality(base, QualityLevel::Low);
    EXPECT_FALSE(low.shadows);
    EXPECT_EQ(low.fogEnd, 77.0f) << "the rest of the look stays";
}

}  // namespace
}  // namespace Platform
