/*
 * Checks how a mantissa and a power of ten become readable text with a suffix. Suffixes come
 * either from a table with one entry for every three powers of ten or from letter codes running
 * from "a" to "zz". Several notations are built on these, and they differ in rounding, padding and
 * the exponent at which letters begin, so one can't stand in for another. Exponents beyond the
 * letter codes throw, while the table lookup falls back to an infinity entry.
 */
#include "framework/numbers/exponent.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "culture_guard.hpp"
#include "framework/numbers/exponent_extentions.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {
namespace {

using Testing::InCulture;

TEST(ExponentTable, EntriesStepByThreeWithTheirNames) {
    const auto& table = Exponent::Exponents();
    ASSERT_EQ(table.size(), 104u);
    // An entry's index is its exponent divided by three, so inserting or dropping one would shift
    // the names of all that follow.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].digits, static_cast<int>(3 * i));
    EXPECT_EQ(table[0].abbr, "");
    EXPECT_EQ(table[0].name, "");
    EXPECT_EQ(table[5].abbr, "Qn");
    EXPECT_EQ(table[63].abbr, "Dus");
    EXPECT_EQ(table[63].name, "Duosexagintillio");
    EXPECT_EQ(table[101].name, "Centillion");
    EXPECT_EQ(table[103].abbr, "Ducn");
    // This entry lies outside the table and does not follow the rule of three.
    EXPECT_EQ(Exponent::Infinity().digits, 999);
    EXPECT_EQ(Exponent::Infinity().abbr, ".INF");
}

TEST(ExponentTable, GetExponentMapsEveryExponent) {
    // An exponent between two entries takes the lower one, so 5 gives K. Negative values get the
    // entry without a name, and from 309 on the result is infinity.
    const std::pair<int, std::string_view> cases[] = {{-7, ""},
                                                      {0, ""},
                                                      {2, ""},
                                                      {3, "K"},
                                                      {5, "K"},
                                                      {6, "M"},
                                                      {308, "Uncn"},
                                                      {309, ".INF"},
                                                      {std::numeric_limits<int>::max(), ".INF"},
                                                      {std::numeric_limits<int>::min(), ""}};
    for (const auto& [exponent, abbr] : cases)
        EXPECT_EQ(Exponent::GetExponent(exponent).abbr, abbr) << exponent;
}

TEST(LetterCodes, IndexToLetters) {
    // There is no letter for zero, so after "z" at 25 comes "aa" at 26, not "ba". The last
    // two-letter code is 26 + 26 * 26 - 1 = 701.
    const std::pair<int, const char*> cases[] = {{0, "a"},   {25, "z"},  {26, "aa"}, {27, "ab"},
                                                 {51, "az"}, {52, "ba"}, {701, "zz"}};
    for (const auto& [index, letters] : cases) EXPECT_EQ(Exponent::GetEasyExponent(index), letters) << index;
    for (int bad : {-1, 702, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_THROW(Exponent::GetEasyExponent(bad), std::out_of_range) << bad;
}

TEST(LetterNotation, SuffixesForEveryRange) {
    // From exponent 15 on, the letter index is exponent / 3 - 5: 90 gives 25, "z", and 93 gives
    // 26, "aa". A negative exponent moves the point and adds no suffix.
    const std::pair<int, const char*> cases[] = {
        {0, "1.5"},      {3, "1.5 K"},     {6, "1.5 M"},  {9, "1.5 B"},   {12, "1.5 T"},
        {15, "1.5 a"},   {18, "1.5 b"},    {90, "1.5 z"}, {93, "1.5 aa"}, {96, "1.5 ab"},
        {168, "1.5 az"}, {2118, "1.5 zz"}, {-1, "0.15"}};
    for (const auto& [exponent, expected] : cases)
        EXPECT_EQ(Exponent::To_aa_Notation(1.5, exponent, "{0:0.000} {1}", nullptr), expected) << exponent;
}

TEST(LetterNotation, TruncatesAndCutsToFiveCharacters) {
    // The exponent is first lowered to a multiple of three, so 5 x 10^4 becomes 50 K. The number
    // is then cut to five characters, counting the sign and the point. Whole digits are cut as
    // well, as 999999 shows, so the mantissa should already be below 1000.
    const struct {
        double mantissa;
        int exponent;
        const char* expected;
    } cases[] = {
        {1.2345, 1, "12.34"},  {123.456, 6, "123.4 M"}, {-12.345, 0, "-12.3"}, {12.3459, 3, "12.34 K"},
        {0.99999, 0, "0.999"}, {999999.0, 0, "99999"},  {5.0, 4, "50 K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exponent::To_aa_Notation(c.mantissa, c.exponent, "{0:0.000} {1}", nullptr), c.expected)
            << c.mantissa;
}

TEST(LetterNotation, FormatAndCultureApplyToTextArguments) {
    const auto& de = *Platform::Culture::Find("de-DE");
    // Number and suffix are already text when the format is applied, so widths pad them but a
    // numeric pattern such as 0.000 has no effect.
    EXPECT_EQ(Exponent::To_aa_Notation(1.25, 3, "[{0,7}|{1,-3}]", &de), "[   1,25|K  ]");
    EXPECT_EQ(Exponent::To_aa_Notation(1.25, 3, std::nullopt, nullptr), "1.25 K");
    // 2121 / 3 - 5 = 702, the first index without a letter code.
    EXPECT_THROW(Exponent::To_aa_Notation(1.0, 2121, "{0} {1}", nullptr), std::out_of_range);
    EXPECT_THROW(Exponent::To_aa_Notation(1.0, 3, "{0} {2}", nullptr), Platform::FormatError);
}

TEST(DigitCount, SinglePrecisionLogarithm) {
    // The count is the whole part of the logarithm plus one. In single precision the logarithm of
    // 9999999 rounds up to 7, which gives 8 digits. Zero and negative values have no logarithm and
    // count as 0.
    const std::pair<std::int64_t, int> cases[] = {{1, 1},
                                                  {9, 1},
                                                  {10, 2},
                                                  {999, 3},
                                                  {1000, 4},
                                                  {9999999, 8},
                                                  {std::numeric_limits<std::int64_t>::max(), 19},
                                                  {0, 0},
                                                  {-5, 0}};
    for (const auto& [value, digits] : cases) EXPECT_EQ(Exponent::GetDigitCount(value), digits) << value;
}

TEST(ShortNotation, IntegersWithAndWithoutPlainDigits) {
    // The number is rounded to three decimals and right-aligned to six characters: 1.234567
    // becomes " 1.235", while 123.456 is longer and gets no padding. Negative values are written
    // plainly with separators whatever the limit.
    const struct {
        std::int64_t value;
        int simpleBelow;
        const char* expected;
    } cases[] = {
        {0, 0, "0"},
        {12345, 0, "12.345 K"},
        {123456, 0, "123.456 K"},
        {1234567, 0, " 1.235 M"},
        {2147483647, 0, " 2.147 B"},
        {1234, 0, "1.234"},
        {1234, 5, "1,234"},
        {-1234, 5, "-1,234"},
        {-1234, 0, "-1,234"},
        {999999999999999999, 0, "     1 c"},  // 19 digits through single precision
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Exponent::GetExponentShort(c.value, c.simpleBelow), c.expected) << c.value;
        // Values that fit are also passed to the 32-bit overload, which must give the same text;
        // the check keeps the cast from changing the value.
        if (c.value >= std::numeric_limits<std::int32_t>::min() &&
            c.value <= std::numeric_limits<std::int32_t>::max()) {
            EXPECT_EQ(Exponent::GetExponentShort(static_cast<std::int32_t>(c.value), c.simpleBelow),
                      c.expected)
                << c.value;
        }
    }
}

TEST(ShortNotation, MantissaAndExponent) {
    EXPECT_EQ(Exponent::GetExponentShort(0.5f, 0, "{0} {1}", nullptr), ".5");
    // This notation takes the letter index as exponent / 3 - 4, so 15 gives "b" where
    // To_aa_Notation gives "a".
    EXPECT_EQ(Exponent::GetExponentShort(1.5f, 15, "{0} {1}", nullptr), "1.5 b");
    EXPECT_EQ(Exponent::GetExponentShort(1.5f, 13, "{0}{1}", nullptr), "15T");
    // Without a caller's format the default one pads the number to six characters.
    EXPECT_EQ(Exponent::GetExponentShort(1.5f, 6, std::nullopt, nullptr), "   1.5 M");
    // 706 - 4 = 702 is again one past the last letter code.
    EXPECT_THROW(Exponent::GetExponentShort(1.0f, 3 * 706, "{0} {1}", nullptr), std::out_of_range);
}

TEST(NameNotation, TruncatedDigitsAndNames) {
    // Digits after the second decimal are dropped, so 1999 shows 1.99 and never reaches 2.00.
    const std::pair<std::uint64_t, const char*> shortNames[] = {
        {1234, "1.23 K"},
        {123456, "123.45 K"},
        {1234567, "1.23 M"},
        {999, "999"},
        {0, "0"},
        {std::numeric_limits<std::uint64_t>::max(), "18.44 Qt"},
        {1999, "1.99 K"}};
    for (const auto& [value, expected] : shortNames)
        EXPECT_EQ(ExponentExtentions::ToStringShortName(value), expected) << value;
    EXPECT_EQ(ExponentExtentions::ToStringLongName(1234567), "1.23 Million");
    // The first flag chooses between abbreviation and full name. With the second one false, 123456
    // moves up to the next name as 0.12 M; with it true, it stays at 123 thousands.
    EXPECT_EQ(ExponentExtentions::GetExponent(123456, true, false, 2), "0.12 M");
    EXPECT_EQ(ExponentExtentions::GetExponent(123456, false, true, 0), "123. Thousand");
    // A negative number of decimals acts like zero, and the decimal point remains in both cases.
    EXPECT_EQ(ExponentExtentions::GetExponent(1234, true, true, -3), "1. K");
    // The name follows the digits shown for any number of decimals.
    EXPECT_EQ(ExponentExtentions::GetExponent(1234567, true, true, 4), "1.2345 M");
    EXPECT_EQ(ExponentExtentions::GetExponent(1234567890, false, false, 1), "1.2 Billion");
    EXPECT_EQ(ExponentExtentions::ToStringAllDigits(18446744073709551615ull), "18446744073709551615");
}

}  // namespace
}  // namespace Fennowcraft
