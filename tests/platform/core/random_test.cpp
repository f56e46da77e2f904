// The seedable random source: ranges and reproducibility.

#include "platform/core/random.hpp"

#include <gtest/gtest.h>

namespace {

using Platform::RandomGenerator;

TEST(RandomTest, SameSeedSameSequenceAndRangesHoldTheirEnds) {
    RandomGenerator a(42);
    RandomGenerator b(42);
    // The two generators are drawn in step; an extra draw from one would shift its sequence.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextBits(), b.NextBits());
    bool sawMin = false;
    for (int i = 0; i < 20000; ++i) {
        // The integer range leaves out its upper end (3, 4 or 5), while the float range below may
        // return it.
        const int n = a.Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        sawMin = sawMin || n == 3;
        const float f = a.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        const auto p = a.InsideUnitCircle();
        EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(a.Range(5, 5), 5);
    // With reversed ends the first argument is returned.
    EXPECT_EQ(a.Range(7, 2), 7);
}

}  // namespace
