/*
 * Pins down an integer of unlimited size whose variables are handles: copying shares one number,
 * and the arithmetic operators and Pow write their result into the left operand and return a
 * handle to it. Only Clone gives an independent number, so the tests parse or clone a value
 * wherever a later check needs the old one. The remaining tests cover comparison with built-in
 * integers, text in several notations, stored forms and conversion to floating point. Text tests
 * run under a fixed culture, because separators follow the current one.
 */
#include "framework/numbers/big_int.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "culture_guard.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {
namespace {

using Testing::InCulture;

// Takes decimal text so that operands beyond 64 bits can be written.
BigInt Big(const char* digits) { return BigInt::Parse(digits); }

TEST(BigIntHandle, OperatorsChangeAndReturnTheLeftOperand) {
    BigInt a(10);
    const BigInt b(3);
    // Writes 13 into a and makes c a second handle to that same number; b is only read.
    BigInt c = a + b;
    EXPECT_TRUE(c.SameObject(a));
    EXPECT_EQ(a, 13);
    EXPECT_EQ(b, 3);

    BigInt d = a + 5;
    EXPECT_TRUE(d.SameObject(a));
    EXPECT_EQ(c, 18);  // c shares a's number

    // Both operands are the same object, so the product 18 * 18 = 324 must not overwrite a while
    // it is still being read.
    BigInt square = a * a;
    EXPECT_TRUE(square.SameObject(a));
    EXPECT_EQ(a, 324);

    BigInt copy = a.Clone();
    copy += 1;
    EXPECT_EQ(a, 324);
    EXPECT_FALSE(copy.SameObject(a));
}

TEST(BigIntHandle, AssignmentSharesAndReleases) {
    BigInt a(1);
    BigInt b(2);
    // b lets go of its own 2 and shares a's number, so the subtraction below gives 1 - 10 = -9 in
    // both.
    b = a;
    b -= 10;
    EXPECT_EQ(a, -9);
    // A move hands over the sharing too: doubling through moved turns a from -9 into -18.
    BigInt moved = std::move(b);
    moved *= 2;
    EXPECT_EQ(a, -18);
}

// The right side is a BigInt, so each integer type in the table is converted when its row is
// built. The left side stays text because the operator overwrites the value parsed from it.
struct ArithmeticCase {
    const char* left;
    char op;
    BigInt right;
    const char* expected;
};

TEST(BigIntArithmetic, EveryOperandTypeAndSign) {
    // The 64-bit limits are the delicate rows. For example, 0 minus the smallest int64 is
    // 9223372036854775808, one more than int64 can hold, so the magnitude can't be found by
    // negating within that type.
    const ArithmeticCase cases[] = {
        {"-20", '/', BigInt(7), "-2"},  // truncation toward zero
        {"-20", '/', 7, "-2"},
        {"20", '/', -7, "-2"},
        {"-20", '/', std::int64_t{-7}, "2"},
        {"20", '/', 7u, "2"},
        {"18446744073709551615", '+', std::uint64_t{1}, "18446744073709551616"},
        {"0", '-', std::numeric_limits<std::int64_t>::min(), "9223372036854775808"},
        {"5", '+', std::numeric_limits<std::int64_t>::min(), "-9223372036854775803"},
        {"-3", '*', std::numeric_limits<std::uint64_t>::max(), "-55340232221128654845"},
        {"7", '*', -2, "-14"},
        {"100000000000000000000", '-', Big("99999999999999999999"), "1"},
        {"123456789123456789", '*', Big("-987654321987654321"), "-121932631356500531347203169112635269"},
        {"-121932631356500531347203169112635269", '/', Big("987654321987654321"), "-123456789123456789"},
    };
    for (const auto& c : cases) {
        BigInt value = Big(c.left);
        switch (c.op) {
            case '+':
                // The returned handle is dropped because value itself now holds the result.
                value + c.right;
                break;
            case '-':
                value - c.right;
                break;
            case '*':
                value* c.right;
                break;
            default:
                value / c.right;
                break;
        }
        EXPECT_EQ(value.ToString(), c.expected) << c.left << ' ' << c.op << ' ' << c.right.ToString();
    }
}

TEST(BigIntArithmetic, DivisionByZeroAndBadPowersThrow) {
    BigInt a(5);
    EXPECT_THROW(a / BigInt(0), std::domain_error);
    EXPECT_THROW(a / 0, std::domain_error);
    EXPECT_THROW(a / std::uint64_t{0}, std::domain_error);
    // The operators work in place, so this proves that a failed division leaves its left operand
    // untouched.
    EXPECT_EQ(a, 5);
    EXPECT_THROW(BigInt::Pow(a, -1), std::domain_error);
    EXPECT_THROW(BigInt::Pow(a, std::numeric_limits<int>::max()), std::domain_error);
    // The limit concerns the size of the result, not the exponent alone: the same exponent is
    // refused for base 5 but accepted for -1, whose odd power is just -1.
    EXPECT_EQ(BigInt::Pow(BigInt(-1), std::numeric_limits<int>::max()), -1);
}

TEST(BigIntArithmetic, PowIsInPlace) {
    BigInt a(2);
    BigInt p = BigInt::Pow(a, 100);
    EXPECT_TRUE(p.SameObject(a));
    EXPECT_EQ(a.ToString(), "1267650600228229401496703205376");
    BigInt zero(0);
    EXPECT_EQ(BigInt::Pow(zero, 0), 1);
}

TEST(BigIntComparison, AgainstBigIntsAndIntegersOnEitherSide) {
    // This is 2^64, one above the uint64 maximum, so narrowing it to 64 bits would lose the whole
    // value.
    const BigInt big = Big("18446744073709551616");
    const BigInt minus(-5);
    EXPECT_EQ(BigInt(3).CompareTo(BigInt(4)), -1);
    EXPECT_EQ(BigInt(4).CompareTo(BigInt(4)), 0);
    EXPECT_EQ(big.CompareTo(minus), 1);
    EXPECT_TRUE(big > std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(std::numeric_limits<std::uint64_t>::max() < big);
    EXPECT_TRUE(minus < std::int64_t{-4});
    EXPECT_TRUE(std::int64_t{-6} <= minus);
    EXPECT_TRUE(minus != std::uint64_t{5});
    // Converting -5 to unsigned would make it huge and reverse this result, so the sign has to be
    // compared first.
    EXPECT_TRUE(minus < std::uint64_t{0});
    EXPECT_TRUE(std::numeric_limits<std::int64_t>::min() < minus);
    EXPECT_TRUE(BigInt(7) == BigInt(7));  // values, not identity
    EXPECT_FALSE(BigInt(7) != 7);
}

TEST(BigIntComparison, EqualsAndHash) {
    const BigInt a(12345);
    const BigInt b = Big("12345");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(static_cast<const BigInt*>(nullptr)));
    // A different type is unequal even when its digits match.
    EXPECT_FALSE(a.Equals(std::string("12345")));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(BigInt(-12345).Hash(), a.Hash());
    std::unordered_set<BigInt> set{a, b, BigInt(1)};
    // a and b are separate objects with equal values, so the set keeps just one of them beside 1.
    EXPECT_EQ(set.size(), 2u);
}

class BigIntText : public InCulture {};

TEST_F(BigIntText, FormattedStringTruncatesAndNamesTheExponent) {
    // Digits are cut, not rounded: 1999 gives 1.99K, and 999999 stays at 999.99K instead of
    // spilling over to 1000.00K. Negative values get grouped digits and no suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"999", "999"},       {"1000", "1.00K"},    {"1999", "1.99K"},           {"999999", "999.99K"},
        {"1000000", "1.00M"}, {"1234567", "1.23M"}, {"123456789012", "123.45B"}, {"-1234567", "-1,234,567"},
        {"0", "0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Big(value).ToFormattedString(), expected) << value;
    BigInt huge = BigInt::Pow(BigInt(10), 309);
    // Exponent 309 selects the infinity entry, whose abbreviation ".INF" brings its own dot after
    // "1.00".
    EXPECT_EQ(huge.ToFormattedString(), "1.00.INF");
    Use("de-DE");
    EXPECT_EQ(Big("1234567").ToFormattedString(), "1,23M");
    EXPECT_EQ(Big("-1234567").ToFormattedString(), "-1.234.567");
}

TEST_F(BigIntText, SimpleExponentUsesLetterNotation) {
    // The number part is cut to five characters and a minus sign counts as one, so -12345678 shows
    // one decimal less than 12345678. Letters begin at 10^15.
    const std::pair<const char*, const char*> cases[] = {
        {"12345678", "12.34 M"},     {"999", "998.9"},     {"-12345678", "-12.3 M"}, {"0", "0"},
        {"1000000000000000", "1 a"}, {"12345", "12.34 K"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Big(value).GetSimpleExponent("{0:0.000} {1}", nullptr), expected) << value;
    // Only values with exponent 3 use the caller's format; larger ones use the fixed form.
    EXPECT_EQ(Big("1234").GetSimpleExponent("{1}|{0}", nullptr), "K|1.233");
    EXPECT_EQ(Big("12345678").GetSimpleExponent("{1}|{0}", nullptr), "12.34 M");
    EXPECT_EQ(Big("1234").GetSimpleExponent(std::nullopt, nullptr), "1.233 K");
    Use("de-DE");
    EXPECT_EQ(Big("999").GetSimpleExponent(std::nullopt, &Platform::Culture::Current()), "998,9");
}

TEST_F(BigIntText, PlainAndPatternText) {
    EXPECT_EQ(Big("-000123").ToString(), "-123");
    EXPECT_EQ(Big("123456789012345678901234567890").ToString("N0"),
              "123,456,789,012,345,678,901,234,567,890");
    // The E pattern rounds, unlike the suffix notations: 1.2345678 becomes 1.2346.
    EXPECT_EQ(Big("12345678").ToString("E4"), "1.2346E+007");
    // Hexadecimal text is two's complement with a leading sign digit where needed: -1 is F and
    // -256 is F00.
    const struct {
        const char* value;
        const char* pattern;
        const char* text;
    } patterns[] = {{"12345", "R", "12345"}, {"-1", "X", "F"}, {"999", "X", "3E7"}, {"-256", "X", "F00"}};
    for (const auto& p : patterns)
        EXPECT_EQ(Big(p.value).ToString(p.pattern), p.text) << p.value << " " << p.pattern;
    // The text has nine characters, more than the width of 8, so no padding is added.
    EXPECT_EQ(Platform::FormatWith(Platform::Culture::Invariant(), "[{0,8:#,#}]", BigInt(1234567)),
              "[1,234,567]");
}

TEST(BigIntDigits, DigitCountFollowsTheDoubleLogarithm) {
    // The count is the logarithm rounded up: 12345 has about 4.09 and gives 5, while 1000 has 3
    // and gives 3. Zero and one still count as 1, and the sign is ignored.
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"9", 1}, {"12345", 5}, {"1000", 3}, {"0", 1}, {"-12345", 5},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Big(value).DigitCount(), expected) << value;
    const int huge = BigInt::Pow(BigInt(7), 2000).DigitCount();
    EXPECT_EQ(huge, 1691);  // 2000 * log10(7) = 1690.196
}

TEST(BigIntStoredForms, XmlAndHooksRoundTrip) {
    const BigInt original = Big("-98765432109876543210");
    BigInt read;
    read.ReadXml(original.WriteXml());
    EXPECT_EQ(read, original);

    BigInt stored = original.Clone();
    // Saving goes through a string: this hook fills it, the string is carried to the other object,
    // and OnAfterDeserialize parses it there. Calling them in another order would carry over
    // nothing useful.
    stored.OnBeforeSerialize();
    BigInt loaded;
    loaded.SetSaveString(stored.SaveString());
    loaded.OnAfterDeserialize();
    EXPECT_EQ(loaded, original);
    EXPECT_EQ(BigInt::GetSchema(), nullptr);
}

TEST(BigIntStoredForms, ParsingAcceptsOnlyDecimalIntegers) {
    EXPECT_EQ(Big(" \t+42\n"), 42);
    EXPECT_EQ(Big("-0"), 0);
    // Blanks are accepted around the number but not inside it. TryParse reports failure with an
    // empty optional, whereas ReadXml throws for the same text.
    for (const char* bad : {"", "   ", "+", "-", "12a", "1 2", "--1", "0x10", "1e5", "1.0"}) {
        EXPECT_FALSE(BigInt::TryParse(bad).has_value()) << bad;
        BigInt target(7);
        EXPECT_THROW(target.ReadXml(bad), std::invalid_argument) << bad;
        EXPECT_EQ(target, 7) << "a failed read keeps the value";
    }
    // With no saved digits the load hook throws instead of quietly producing zero.
    BigInt neverStored;
    EXPECT_THROW(neverStored.OnAfterDeserialize(), std::invalid_argument);
}

TEST(BigIntConversions, FloatAndLogarithm) {
    // 2^24 is exactly representable as a float, so nothing is lost here.
    EXPECT_FLOAT_EQ(Big("16777216").ToFloat(), 16777216.0f);
    EXPECT_EQ(BigInt::Pow(BigInt(10), 400).ToFloat(), std::numeric_limits<float>::infinity());
    // 10^400 is beyond the range of double as well, so the logarithm can't be taken from a
    // converted value.
    EXPECT_NEAR(BigInt::Pow(BigInt(10), 400).Log10(), 400.0, 1e-9);
    EXPECT_DOUBLE_EQ(BigInt(1000).Log10(), 3.0);
}

}  // namespace
}  // namespace Fennowcraft
