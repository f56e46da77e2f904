/*
 * Checks that frame caps of 30 and 60 are kept while the other values tried become 0, then resets
 * the static cap to 0.
 */
#include "platform/render/display_settings.hpp"

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(DisplaySettings, FrameCapsOtherThan30Or60MeanTheDisplaysRate) {
    for (const auto& [asked, kept] : {std::pair{30, 30}, {60, 60}, {0, 0}, {45, 0}, {-1, 0}, {1000, 0}}) {
        DisplaySettings::SetFrameCap(asked);
        EXPECT_EQ(DisplaySettings::frameCap(), kept) << asked;
    }
    DisplaySettings::SetFrameCap(0);
}

}  // namespace
}  // namespace Platform
