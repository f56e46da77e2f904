/*
 * Checks random picks, weighted picks and shuffles. The draw tests seed two generators alike: one
 * goes through the helper while its twin replays the draws the helper should make, and afterwards
 * both must give the same next output. This fixes the number and bounds of the draws as well as
 * the result, so an equally fair algorithm that draws differently would still fail. The
 * distribution tests compare many picks with expected shares, and the remaining tests cover
 * single-pass sources and refused input.
 */
#include "framework/utilities/random_utils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <numeric>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Fennowcraft::InvalidOperationError;
using Fennowcraft::RandomUtils;
using Platform::RandomGenerator;

// With a fixed seed the statistical tests repeat the same samples on each run and cannot fail by
// chance. A new seed gives new samples to be held against the same bounds.
constexpr std::uint64_t SEED = 20240611;

// Pearson's chi-square statistic of observed counts against expected shares of `trials`.
double ChiSquare(const std::vector<int>& observed, const std::vector<double>& shares, int trials) {
    // Both vectors must have the same length, and each share must be above zero because it becomes
    // a divisor. For example, counts 10100 and 9900 with shares of one half over 20000 trials give
    // 100 * 100 / 10000 twice, so 2.0.
    double sum = 0.0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        const double expected = shares[i] * trials;
        const double d = observed[i] - expected;
        sum += d * d / expected;
    }
    return sum;
}

// The generator has made exactly the same draws as `twin` when their next outputs agree.
void ExpectSameState(RandomGenerator& rng, RandomGenerator& twin) {
    // The comparison itself takes one output from each generator, so two that were in step remain
    // in step.
    EXPECT_EQ(rng.NextBits(), twin.NextBits());
}

// --- Draws: which and how many -------------------------------------------------------------------

TEST(RandomUtilsDraws, RandomElementDrawsOncePerElementFromAGrowingRange) {
    const std::vector<int> values{10, 20, 30, 40, 50};
    RandomGenerator rng(SEED);
    RandomGenerator twin(SEED);
    // Replays reservoir sampling, which needs no length in advance: element i replaces the current
    // pick with chance 1/i. The third of five is kept with chance 1/3 * 3/4 * 4/5 = 1/5, the same
    // as the others. At i = 1 the range holds only 0, so the first element is always taken and
    // expected is always set.
    int expected = 0;
    for (int i = 1; i <= 5; ++i) {
        if (twin.Range(0, i) == 0) expected = values[static_cast<std::size_t>(i - 1)];
    }
    EXPECT_EQ(RandomUtils::RandomElement(values, rng), expected);
    ExpectSameState(rng, twin);
}

TEST(RandomUtilsDraws, ShuffleDrawsNMinusOneTimesFromTheEnd) {
    struct Case {
        int size;
    };
    // Sizes 0 and 1 never enter the twin's loop, so the helper must leave the generator untouched
    // for them.
    for (const Case c : {Case{0}, Case{1}, Case{2}, Case{7}}) {
        SCOPED_TRACE(c.size);
        std::vector<int> list(static_cast<std::size_t>(c.size));
        std::iota(list.begin(), list.end(), 0);
        std::vector<int> expected = list;
        RandomGenerator rng(SEED);
        RandomGenerator twin(SEED);
        for (int n = c.size; n > 1; --n) {
            // The upper bound is exclusive, so k runs from 0 to n - 1 and may be the last position
            // itself, which leaves that element in place. Leaving that choice out would make some
            // orders impossible. Size 7 takes 6 draws.
            const int k = twin.Range(0, n);
            std::swap(expected[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(n - 1)]);
        }
        RandomUtils::Shuffle(list, rng);
        EXPECT_EQ(list, expected);
        ExpectSameState(rng, twin);
    }
}

TEST(RandomUtilsDraws, WeightedElementDrawsOnceFromTheTotal) {
    const std::vector<int> weights{2, 0, 5, 1};
    RandomGenerator rng(SEED);
    RandomGenerator twin(SEED);
    // The weights add up to 8, so r is 0 to 7: 0 and 1 fall to index 0, 2 to 6 to index 2, and 7
    // to index 3. Index 1 has weight zero and owns no value of r.
    const int r = twin.Range(0, 8);
    const int expected = r < 2 ? 0 : r < 7 ? 2 : 3;
    const std::vector<int> indices{0, 1, 2, 3};
    EXPECT_EQ(RandomUtils::RandomWeightedElement(
                  indices, [&](int i) { return weights[static_cast<std::size_t>(i)]; }, rng),
              expected);
    ExpectSameState(rng, twin);
}

TEST(RandomUtilsDraws, PlatformSourceFormsDrawFromTheSharedSource) {
    const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8};
    for (int round = 0; round < 3; ++round) {
        // Overloads without a generator draw from one process-wide source. Reseeding it at the
        // start of the round puts it level with the new twin, whatever was drawn before. From
        // there both sides must perform the same operations in the same order.
        Platform::Random::InitState(SEED + static_cast<std::uint64_t>(round));
        RandomGenerator twin(SEED + static_cast<std::uint64_t>(round));

        const int element = RandomUtils::RandomElement(values);
        EXPECT_EQ(element, RandomUtils::RandomElement(values, twin));

        const int weighted = RandomUtils::RandomWeightedElement(values, [](int v) { return v; });
        EXPECT_EQ(weighted, RandomUtils::RandomWeightedElement(
                                values, [](int v) { return v; }, twin));

        std::vector<int> shuffled = values;
        std::vector<int> twinShuffled = values;
        RandomUtils::Shuffle(shuffled);
        RandomUtils::Shuffle(twinShuffled, twin);
        EXPECT_EQ(shuffled, twinShuffled);
        ExpectSameState(Platform::Random::Source(), twin);
    }
}

// --- Distributions (fixed seed, generous bounds) ----------------------------------------------------

TEST(RandomUtilsDistribution, RandomElementPicksEachOfThreeAboutAThird) {
    const std::array<char, 3> letters{'a', 'b', 'c'};
    RandomGenerator rng(SEED);
    constexpr int TRIALS = 30000;
    std::vector<int> counts(3);
    for (int i = 0; i < TRIALS; ++i)
        ++counts[static_cast<std::size_t>(RandomUtils::RandomElement(letters, rng) - 'a')];
    // 2 degrees of freedom: 20 is far beyond the 0.9999 quantile (18.4).
    EXPECT_LT(ChiSquare(counts, {1.0 / 3, 1.0 / 3, 1.0 / 3}, TRIALS), 20.0);
}

TEST(RandomUtilsDistribution, ShuffleMakesEveryOrderOfThreeEquallyLikely) {
    RandomGenerator rng(SEED);
    constexpr int TRIALS = 60000;
    std::map<std::string, int> orders;
    for (int i = 0; i < TRIALS; ++i) {
        // Starts from the same order in each trial, so one shuffle does not build on the last.
        // Each of the six orders is expected 10000 times.
        std::string list = "abc";
        RandomUtils::Shuffle(list, rng);
        ++orders[list];
    }
    // An order that never occurred would have no entry in the map and would drop out of the sum
    // below instead of raising it, so the test has to stop here.
    ASSERT_EQ(orders.size(), 6U);
    std::vector<int> counts;
    for (const auto& [order, count] : orders) counts.push_back(count);
    // 5 degrees of freedom: 30 is far beyond the 0.9999 quantile (25.7).
    EXPECT_LT(ChiSquare(counts, std::vector<double>(6, 1.0 / 6), TRIALS), 30.0);
}

TEST(RandomUtilsDistribution, WeightedElementFollowsTheWeights) {
    RandomGenerator rng(SEED);
    // Weights 1 and 3 out of 4 give the shares 0.25 and 0.75 used below, or 10000 and 30000
    // expected picks.
    const std::vector<std::pair<char, int>> items{{'x', 1}, {'y', 3}};
    constexpr int TRIALS = 40000;
    std::vector<int> counts(2);
    for (int i = 0; i < TRIALS; ++i) {
        const auto item = RandomUtils::RandomWeightedElement(
            items, [](const auto& p) { return p.second; }, rng);
        ++counts[item.first == 'x' ? 0 : 1];
    }
    // 1 degree of freedom: 16 is far beyond the 0.9999 quantile (15.1).
    EXPECT_LT(ChiSquare(counts, {0.25, 0.75}, TRIALS), 16.0);
}

TEST(RandomUtilsDistribution, ZeroWeightsAreNeverPicked) {
    RandomGenerator rng(SEED);
    // Zero weights stand both before and after the only positive one, so a slip at either boundary
    // would show up as index 0 or 2.
    const std::vector<int> weights{0, 5, 0};
    const std::vector<int> indices{0, 1, 2};
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(RandomUtils::RandomWeightedElement(
                      indices, [&](int k) { return weights[static_cast<std::size_t>(k)]; }, rng),
                  1);
    }
}

TEST(RandomUtilsDistribution, OneElementIsAlwaysTheChoice) {
    RandomGenerator rng(SEED);
    // A list has no random access, so this also requires the helper to work by iteration alone.
    const std::list<std::string> one{"only"};
    for (int i = 0; i < 100; ++i) ASSERT_EQ(RandomUtils::RandomElement(one, rng), "only");
}

// --- Sources -----------------------------------------------------------------------------------------

TEST(RandomUtilsSources, SinglePassSequencesAreEnumeratedOnce) {
    RandomGenerator rng(SEED);
    RandomGenerator twin(SEED);
    const std::vector<int> same{4, 8, 15, 16, 23, 42};
    // Reading an istream view consumes the text, so a helper that counted first and then walked
    // again would find nothing left. Equal seeds make the pick comparable with the one from the
    // vector.
    std::istringstream text("4 8 15 16 23 42");
    EXPECT_EQ(RandomUtils::RandomElement(std::views::istream<int>(text), rng),
              RandomUtils::RandomElement(same, twin));

    // A weighted pick needs the total before it can choose, so elements and weights must be kept
    // from the single pass. Only 7 has a positive weight, which makes the answer independent of
    // the draw.
    std::istringstream weighted("0 0 7 0");
    EXPECT_EQ(RandomUtils::RandomWeightedElement(
                  std::views::istream<int>(weighted), [](int v) { return v; }, rng),
              7);
}

TEST(RandomUtilsSources, GeneratedSequencesWork) {
    RandomGenerator rng(SEED);
    // The view is half-open, 100 to 109, and computes its elements instead of storing them.
    const int pick = RandomUtils::RandomElement(std::views::iota(100, 110), rng);
    EXPECT_GE(pick, 100);
    EXPECT_LT(pick, 110);
}

// --- Errors ------------------------------------------------------------------------------------------

TEST(RandomUtilsErrors, EmptyAndWeightlessSourcesAreRefused) {
    RandomGenerator rng(SEED);
    const std::vector<int> empty;
    try {
        RandomUtils::RandomElement(empty, rng);
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        FAIL() << "an empty sequence has no element";
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Sequence was empty");
    }

    const std::vector<int> zeros{0, 0, 0};
    // An empty source and one with only zero weights both total zero and share one message. The
    // exception type differs from the unweighted pick's InvalidOperationError.
    for (const std::vector<int>* source : {&empty, &zeros}) {
        try {
            RandomUtils::RandomWeightedElement(
                *source, [](int w) { return w; }, rng);
            FAIL() << "no weight to pick by";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Collection count and weights must be greater than 0!");
        }
    }
}

TEST(RandomUtilsErrors, WeightsBeyondThirtyTwoBitsAreRefusedRatherThanWrapped) {
    RandomGenerator rng(SEED);
    // The total, 4000000000, is above the 32-bit maximum of 2147483647 and would wrap to
    // -294967296.
    const std::vector<int> huge{2'000'000'000, 2'000'000'000};
    EXPECT_THROW(RandomUtils::RandomWeightedElement(
                     huge, [](int w) { return w; }, rng),
                 std::invalid_argument);
    // These add up to exactly 2147483647, the largest total that still fits.
    const std::vector<int> fits{2'000'000'000, 147'483'647};
    EXPECT_NO_THROW(RandomUtils::RandomWeightedElement(
        fits, [](int w) { return w; }, rng));
}

}  // namespace
