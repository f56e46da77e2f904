/*
 * Checks the small value types for numbers and time: float and int ranges, a percentage chance, a
 * time formatter and a tick-based time span record. Pure arithmetic is compared with exact
 * results, while the tests that draw random numbers use a fixture that seeds the shared generator
 * first. The chosen cases pin down rounding, clamping and which ends of a range count. The last
 * test sends one visitor through five records in turn, so both the stored field names and their
 * order are fixed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <type_traits>

#include "culture_guard.hpp"
#include "framework/numbers/min_max.hpp"
#include "framework/numbers/percentage.hpp"
#include "framework/numbers/time_formatter.hpp"
#include "framework/numbers/time_span_serializable.hpp"
#include "platform/core/random.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {
namespace {

using Platform::TimeSpan;
using Testing::InCulture;

class Seeded : public ::testing::Test {
protected:
    // Runs before each test of the suites built on this fixture, so the draws of one test do not
    // depend on which tests ran earlier.
    void SetUp() override { Platform::Random::InitState(1234); }
};

using MinMaxFloatTest = Seeded;

TEST_F(MinMaxFloatTest, DrawsStayInsideTheRange) {
    const MinMaxFloat range(1.0f, 1.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = range.GetRandom();
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 1.5f);
        ASSERT_TRUE(range.CheckBounds(static_cast<float>(range)));
    }
}

TEST_F(MinMaxFloatTest, DegenerateRange) {
    const MinMaxFloat point(2.5f, 2.5f);
    EXPECT_EQ(point.GetRandom(), 2.5f);
    EXPECT_EQ(point.Lerp(0.3f), 2.5f);
    EXPECT_EQ(point.Clamp(-9.0f), 2.5f);
    // A zero-width range would make this (7 - 2.5) / 0, so the result is defined as 0 instead of a
    // division.
    EXPECT_EQ(point.InverseLerp(7.0f), 0.0f);
    EXPECT_TRUE(point.CheckBounds(2.5f));
}

TEST(MinMaxFloatMath, ClampLerpInverseLerp) {
    const MinMaxFloat r(10.0f, 20.0f);
    EXPECT_EQ(r.Clamp(5.0f), 10.0f);
    EXPECT_EQ(r.Clamp(25.0f), 20.0f);
    EXPECT_EQ(r.Clamp(12.0f), 12.0f);
    EXPECT_EQ(r.Lerp(0.25f), 12.5f);
    // The factor is limited to 0..1 before it counts: -1 gives the minimum and 3 gives the
    // maximum, not 0 and 40.
    EXPECT_EQ(r.Lerp(-1.0f), 10.0f);
    EXPECT_EQ(r.Lerp(3.0f), 20.0f);
    EXPECT_EQ(r.InverseLerp(15.0f), 0.5f);
    // Unlimited, (40 - 10) / (20 - 10) would be 3; the result stops at 1.
    EXPECT_EQ(r.InverseLerp(40.0f), 1.0f);
    EXPECT_FALSE(r.CheckBounds(20.5f));
}

using MinMaxIntTest = Seeded;

TEST_F(MinMaxIntTest, ExclusiveAndInclusiveDraws) {
    const MinMaxInt range(3, 5);
    std::set<int> exclusive;
    std::set<int> inclusive;
    for (int i = 0; i < 500; ++i) {
        exclusive.insert(range.GetRandom());
        // The conversion to int shares a set with GetRandom, so a single 5 from either of them
        // fails the comparison below.
        exclusive.insert(static_cast<int>(range));
        inclusive.insert(range.GetRandomInclusive());
    }
    EXPECT_EQ(exclusive, (std::set<int>{3, 4}));
    EXPECT_EQ(inclusive, (std::set<int>{3, 4, 5}));
    // With an exclusive maximum the range 7..7 holds no value at all; the draw still has to return
    // the minimum.
    EXPECT_EQ(MinMaxInt(7, 7).GetRandom(), 7);
}

TEST_F(MinMaxIntTest, InclusiveDrawAtTheTopOfTheIntRange) {
    constexpr int MAX = std::numeric_limits<int>::max();
    // Turning the inclusive maximum into an exclusive one by adding 1 would overflow here, so the
    // draw has to reach MAX some other way.
    const MinMaxInt top(MAX - 1, MAX);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(top.GetRandomInclusive());
    EXPECT_EQ(seen, (std::set<int>{MAX - 1, MAX}));
    // The full range holds 2^32 values, more than an int can count. Any int passes CheckBounds
    // here, so what matters is that the draws complete.
    const MinMaxInt all(std::numeric_limits<int>::min(), MAX);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(all.CheckBounds(all.GetRandomInclusive()));
}

TEST(MinMaxIntMath, LerpRoundsHalvesToEvenThenClamps) {
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4 and -2.5 gives -2.
    // Factors outside 0..1 end at the limits, so 17 becomes 10 and -5 becomes 0. The 0.35 case
    // depends on float arithmetic: 10 * 0.35f rounds to exactly 3.5 and then to 4, while a double
    // product would stay just below 3.5 and give 3.
    const struct {
        int min, max;
        float t;
        int expected;
    } cases[] = {{0, 3, 0.5f, 2}, {0, 5, 0.5f, 2},    {0, 10, 1.7f, 10}, {0, 10, -0.5f, 0},
                 {0, 7, 0.5f, 4}, {-5, 5, 0.25f, -2}, {0, 10, 0.35f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(MinMaxInt(c.min, c.max).Lerp(c.t), c.expected) << c.min << ".." << c.max << " @" << c.t;
    EXPECT_EQ(MinMaxInt(2, 8).Clamp(9), 8);
    // The maximum counts as inside, although GetRandom leaves it out.
    EXPECT_TRUE(MinMaxInt(2, 8).CheckBounds(8));
}

using PercentageTest = Seeded;

TEST_F(PercentageTest, PercentAndRoll) {
    Percentage p;
    EXPECT_EQ(p.chance, 0.5f);
    p.SetPercent(35);
    EXPECT_EQ(p.Percent(), 35);
    EXPECT_EQ(Percentage::MaxPercentage, 100);
    // A percentage above 100 is stored as it is, not cut to 1, and then each roll succeeds.
    const Percentage sure(250);
    EXPECT_EQ(sure.chance, 2.5f);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(sure.Roll());
    Percentage half;
    half.chance = 0.125f;  // 12.5 goes to 12
    EXPECT_EQ(half.Percent(), 12);
    half.chance = 0.375f;  // 37.5 goes to 38
    EXPECT_EQ(half.Percent(), 38);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) hits += Percentage(30).Roll() ? 1 : 0;
    // About 300 hits are expected with a standard deviation near 14.5, so the limits leave almost
    // seven deviations on either side.
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 400);
}

class TimeFormatterTest : public InCulture {};

TEST_F(TimeFormatterTest, DefaultLayouts) {
    const TimeFormatter formatter;
    // Below one hour the layout is minutes and seconds, from one hour on it is hours, and from one
    // day on it is days. Hours are rounded, so 2.5 gives 3 and 23 h 40 min gives 24, but days are
    // cut: 47 hours are 1.96 days and still print as 1.
    const struct {
        std::int64_t seconds;
        const char* expected;
    } cases[] = {
        {0, "0:00"},
        {59 * 60 + 59, "59:59"},
        {3600, "1 hours"},
        {25 * 3600, "1 days"},
        {3601, "1 hours"},
        {47 * 3600, "1 days"},
        {2 * 3600 + 30 * 60, "3 hours"},
        {23 * 3600 + 40 * 60, "24 hours"},
        {4 * 60 + 5, "4:05"},
        {45, "0:45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.Format(TimeSpan(c.seconds * TimeSpan::TICKS_PER_SECOND)), c.expected)
            << c.seconds;
}

TEST_F(TimeFormatterTest, CustomLayoutsSeeAllSixArguments) {
    TimeFormatter formatter;
    formatter.formatSeconds = "{0}|{1}|{2:0.00}|{3}|{4:0.0}|{5}";
    // For 90 seconds, argument 2 is 90 / 3600 = 0.025 hours, printed as 0.03. Arguments 3 and 5
    // are the whole minute and the 30 seconds left over, and argument 4 is the total of 1.5
    // minutes.
    EXPECT_EQ(formatter.Format(TimeSpan(90 * TimeSpan::TICKS_PER_SECOND)), "0|0|0.03|1|1.5|30");
    // The indexes end at 5, so the first one beyond them must throw.
    formatter.formatSeconds = "{6}";
    EXPECT_THROW(formatter.Format(TimeSpan(0)), Platform::FormatError);
}

TEST(TimeSpanSerializableTest, MillisecondConversion) {
    // Seconds are rounded to whole milliseconds of 10000 ticks, with halves away from zero: 0.6 ms
    // becomes 1 ms, 0.4 ms becomes 0 and -0.5 ms becomes -1 ms.
    const std::pair<double, std::int64_t> cases[] = {
        {0.0006, 10000}, {0.0004, 0}, {-0.0005, -10000}, {1.5, 15000000}, {-2.0, -20000000}};
    for (const auto& [seconds, ticks] : cases)
        EXPECT_EQ(TimeSpanSerializable(seconds).ticks, ticks) << seconds;
    // The argument type selects the unit: an int means minutes, so 2 is 120 seconds, while the
    // double -2.0 above means seconds.
    EXPECT_EQ(TimeSpanSerializable(2).ticks, 1'200'000'000);
    EXPECT_EQ(TimeSpanSerializable::FromMinutes(-1).ticks, -600'000'000);
    EXPECT_THROW(TimeSpanSerializable(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(TimeSpanSerializable(1e300), std::overflow_error);
    // 1e16 seconds are 1e23 ticks, far beyond the 64-bit limit of about 9.2e18.
    EXPECT_THROW(TimeSpanSerializable(-1e16), std::overflow_error);
}

TEST(TimeSpanSerializableTest, SpanAndSeconds) {
    TimeSpanSerializable s;
    s.ticks = 15'000'000;
    EXPECT_EQ(s.Seconds(), 1.5f);
    const TimeSpan span = s;
    EXPECT_EQ(span.Ticks(), 15'000'000);
    // A conversion from TimeSpan copies the ticks without the millisecond rounding, which would
    // have turned -42 into 0.
    const TimeSpanSerializable back = TimeSpan(-42);
    EXPECT_EQ(back.ticks, -42);
    s.SetSpan(TimeSpan(7));
    EXPECT_EQ(s.Span().Ticks(), 7);
}

TEST(TimeSpanComponents, TruncateTowardZero) {
    const TimeSpan negative(-(TimeSpan::TICKS_PER_DAY + 2 * TimeSpan::TICKS_PER_HOUR +
                              3 * TimeSpan::TICKS_PER_MINUTE + 4 * TimeSpan::TICKS_PER_SECOND));
    // Each component is cut toward zero and keeps the sign; rounding down would give -2 days here.
    EXPECT_EQ(negative.Days(), -1);
    EXPECT_EQ(negative.Hours(), -2);
    EXPECT_EQ(negative.Minutes(), -3);
    EXPECT_EQ(negative.Seconds(), -4);
}

// Totals are the ticks times the unit's reciprocal, which can differ from the exact quotient in
// the last bit; the expected values are exact.
TEST(TimeSpanTotals, MultiplyByTheReciprocalOfTheUnit) {
    using Total = double (TimeSpan::*)() const noexcept;
    const struct {
        const char* name;
        TimeSpan span;
        Total total;
        double expected;
    } cases[] = {
        {"half an hour in hours", TimeSpan(TimeSpan::TICKS_PER_HOUR / 2), &TimeSpan::TotalHours, 0.5},
        {"23 h 40 min in hours", TimeSpan(23 * TimeSpan::TICKS_PER_HOUR + 40 * TimeSpan::TICKS_PER_MINUTE),
         &TimeSpan::TotalHours, 23.666666666666664},
        {"10 h in days", TimeSpan(10 * TimeSpan::TICKS_PER_HOUR), &TimeSpan::TotalDays, 0.41666666666666663},
        {"90 s in minutes", TimeSpan(90 * TimeSpan::TICKS_PER_SECOND), &TimeSpan::TotalMinutes, 1.5},
        {"-1 tick in seconds", TimeSpan(-1), &TimeSpan::TotalSeconds, -1e-7},
    };
    for (const auto& c : cases) EXPECT_EQ((c.span.*c.total)(), c.expected) << c.name;
}

// Records expose their stored fields by name to any visitor.
struct FieldNames {
    // Names pile up across calls, so one visitor can record several records in sequence.
    std::vector<std::string> names;
    template <class T>
    void Field(const char* name, T&) {
        names.emplace_back(name);
    }
};

TEST(StoredFields, RecordsVisitTheirFieldsByName) {
    // Fails at compile time if a stored field changes its type.
    static_assert(std::is_same_v<decltype(MinMaxFloat::min), float> &&
                  std::is_same_v<decltype(MinMaxFloat::max), float>);
    static_assert(std::is_same_v<decltype(MinMaxInt::min), int> &&
                  std::is_same_v<decltype(MinMaxInt::max), int>);
    FieldNames visitor;
    MinMaxFloat f;
    MinMaxInt i;
    Percentage p;
    TimeFormatter t;
    TimeSpanSerializable s;
    f.VisitFields(visitor);
    i.VisitFields(visitor);
    p.VisitFields(visitor);
    t.VisitFields(visitor);
    s.VisitFields(visitor);
    // The list follows the order of the calls above and, within a record, the order in which it
    // visits its fields.
    EXPECT_EQ(visitor.names, (std::vector<std::string>{"min", "max", "min", "max", "chance", "formatDays",
                                                       "formatHours", "formatSeconds", "ticks"}));
}

}  // namespace
}  // namespace Fennowcraft
