/*
 * Checks number formatting, composite formats, rounding and culture lookup against expected text.
 * Tables of cases feed two parameterized tests: one formats a single value through ToString, the
 * other fills placeholders through Format. Plain tests cover the remaining entry points, the
 * errors thrown for malformed input, and rounding half to even, which differs from the rounding
 * used inside patterns. Tests that change the locale variables or the current culture use a
 * fixture that puts both back, because that state belongs to the whole process.
 */
#include "platform/format/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace Platform {
namespace {

// Find returns a null pointer for an unknown name, and this dereferences it unchecked, so both
// cultures must be among the known ones.
const Culture& De() { return *Culture::Find("de-DE"); }
const Culture& Fr() { return *Culture::Find("fr-FR"); }
const Culture& Inv() { return Culture::Invariant(); }
// Stays a pointer because the case tables store pointers; the other helpers return references and
// are passed with &.
const Culture* Us() { return Culture::Find("en-US"); }

// The C++ type of the value is part of the case: 12.345f is read with 7 significant digits and
// 12.345 with 15, and integers keep every digit. The culture pointer is dereferenced without a
// check, so it must not be null.
struct NumberCase {
    FormatArg value;
    const char* pattern;
    const Culture* culture;
    const char* expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << "pattern \"" << c.pattern << "\" expecting \"" << c.expected << '"';
}

// Holds no state. The suites below share its one test body, and their prefixes (Standard, Integers
// and so on) keep the test names apart.
class NumberPatterns : public ::testing::TestWithParam<NumberCase> {};

// Rounding can change more than the last digit. 9.99995 with E4 rounds up to 10.0000, so the
// mantissa returns to 1.0000 and the exponent rises to 1. -0.4 with N0 rounds to 0 and loses its
// minus sign.
TEST_P(NumberPatterns, FormatsAsExpected) {
    const NumberCase& c = GetParam();
    // In custom patterns the section follows the rounded value: -0.001 with "0.00;(0.00);'zero'"
    // rounds to 0.00 and takes the third section, and with two sections it prints 0.00 without
    // brackets. Commas after the last digit placeholder divide by a thousand each, so "#,##0,,"
    // turns 1234567890 into 1,235.
    EXPECT_EQ(ToString(c.value, c.pattern, *c.culture), c.expected);
}

// Standard patterns with precision digits, rounding half away from zero on 15 (double) or
// 7 (float) significant digits, integers exact.
INSTANTIATE_TEST_SUITE_P(
    Standard, NumberPatterns,
    ::testing::Values(
        NumberCase{1234567.0, "N0", &Inv(), "1,234,567"}, NumberCase{-5000.0, "N0", &Inv(), "-5,000"},
        NumberCase{999.0, "N0", &Inv(), "999"}, NumberCase{0.5, "N0", &Inv(), "1"},
        NumberCase{2.5, "N0", &Inv(), "3"}, NumberCase{-2.5, "N0", &Inv(), "-3"},
        NumberCase{-0.4, "N0", &Inv(), "0"}, NumberCase{1234.5678, "N", &Inv(), "1,234.57"},
        NumberCase{1234567.891, "N2", &De(), "1.234.567,89"},
        NumberCase{1234567.891, "N2", &Fr(), "1\u202F234\u202F567,89"},
        NumberCase{12.345, "F2", &Inv(), "12.35"},  // 15 digits first: 12.3450000000000
        NumberCase{1.005f, "F2", &Inv(), "1.01"},   // 7 digits first: 1.005000
        NumberCase{0.1f, "F10", &Inv(), "0.1000000000"}, NumberCase{12345.678, "F1", &De(), "12345,7"},
        NumberCase{3.0, "F", &Inv(), "3.00"}, NumberCase{0.0, "F3", &Inv(), "0.000"},
        NumberCase{12345678.0, "E4", &Inv(), "1.2346E+007"},
        NumberCase{-0.00012345, "E2", &Inv(), "-1.23E-004"}, NumberCase{0.0, "E4", &Inv(), "0.0000E+000"},
        NumberCase{9.99995, "E4", &Inv(), "1.0000E+001"}, NumberCase{12345678.0, "e4", &De(), "1,2346e+007"},
        NumberCase{1.0, "E", &Inv(), "1.000000E+000"}, NumberCase{1e300, "E1", &Inv(), "1.0E+300"},
        NumberCase{0.1 + 0.2, "", &Inv(), "0.3"}, NumberCase{1e20, "", &Inv(), "1E+20"},
        NumberCase{0.0001, "G", &Inv(), "0.0001"}, NumberCase{0.00001, "G", &Inv(), "1E-05"},
        NumberCase{1.5f, "", &De(), "1,5"}, NumberCase{123456.0, "G3", &Inv(), "1.23E+05"},
        NumberCase{-42, "D5", &Inv(), "-00042"}, NumberCase{0.256, "P1", &Inv(), "25.6 %"},
        NumberCase{0.256, "P0", Us(), "26 %"}, NumberCase{0.5, "P", Us(), "50.00 %"},
        NumberCase{1.0, "P0", Us(), "100 %"}, NumberCase{999.0, "P", Us(), "99,900.00 %"},
        NumberCase{0.5, "P", &Inv(), "50.00 %"}, NumberCase{-0.5, "P", &Inv(), "-50.00 %"},
        NumberCase{0.5, "0%", Us(), "50%"},
        // G above 7 (float) or 15 (double) digits reads the digits that identify the value, at most
        // 9 or 17; R is G with 15 (7) digits when they read back the same, else 17 (9).
        NumberCase{12.345f, "G9", &Inv(), "12.3450003"}, NumberCase{12.345f, "G8", &Inv(), "12.345"},
        NumberCase{0.1 + 0.2, "G17", &Inv(), "0.30000000000000004"},
        NumberCase{0.1 + 0.2, "G16", &Inv(), "0.3"}, NumberCase{0.1, "G20", &Inv(), "0.10000000000000001"},
        NumberCase{0.1 + 0.2, "R", &Inv(), "0.30000000000000004"},
        NumberCase{1.0f / 3.0f, "R", &Inv(), "0.333333343"},
        NumberCase{1.0 / 3.0, "R", &De(), "0,33333333333333331"}, NumberCase{0.1f, "R", &Inv(), "0.1"},
        NumberCase{0.5, "R", &Inv(), "0.5"}, NumberCase{1e20, "R", &Inv(), "1E+20"},
        NumberCase{-1e-10, "r", &Inv(), "-1e-10"}, NumberCase{-42, "R", &Inv(), "-42"},
        NumberCase{std::numeric_limits<double>::max(), "R", &Inv(), "1.7976931348623157E+308"}));

// The limits of the integer types are here because the smallest int64 has no positive counterpart
// in its own type, and 16777217 is the first whole number a float cannot hold. In X, a first digit
// of 8 or more means negative: 255 needs a leading 0 (0FF), -128 fits in 80, and -129 needs a
// third digit, 4096 - 129 = 3967 = F7F. Extra width repeats the sign, so -1 with x6 is ffffff
// while 255 with X5 is 000FF.
INSTANTIATE_TEST_SUITE_P(
    Integers, NumberPatterns,
    ::testing::Values(
        NumberCase{std::numeric_limits<std::int64_t>::min(), "N0", &Inv(), "-9,223,372,036,854,775,808"},
        NumberCase{std::numeric_limits<std::uint64_t>::max(), "N0", &De(), "18.446.744.073.709.551.615"},
        NumberCase{std::numeric_limits<std::int32_t>::min(), "", &Inv(), "-2147483648"},
        NumberCase{16777217, "F1", &Inv(), "16777217.0"},  // exact: no float detour
        NumberCase{123456789012345678LL, "E3", &Inv(), "1.235E+017"},
        NumberCase{FormatArg::BigInteger("18446744073709551616"), "N0", &Inv(), "18,446,744,073,709,551,616"},
        NumberCase{FormatArg::BigInteger("-000123456789012345678901234567890"), "N0", &Fr(),
                   "-123\u202F456\u202F789\u202F012\u202F345\u202F678\u202F901\u202F234\u202F567\u202F890"},
        NumberCase{FormatArg::BigInteger("99999999999999999999999999999999999999999999"), "E2", &Inv(),
                   "1.00E+044"},
        NumberCase{FormatArg::BigInteger("-0"), "0.00", &Inv(), "0.00"},
        NumberCase{FormatArg::BigInteger("1234567"), "#,#", &Inv(), "1,234,567"},
        NumberCase{FormatArg::BigInteger("12345"), "R", &Inv(), "12345"},
        NumberCase{FormatArg::BigInteger("-123456789012345678901234567890"), "R", &Inv(),
                   "-123456789012345678901234567890"},
        // X: the shortest two's complement, whose first digit tells the sign.
        NumberCase{FormatArg::BigInteger("-1"), "X", &Inv(), "F"},
        NumberCase{FormatArg::BigInteger("999"), "X", &Inv(), "3E7"},
        NumberCase{FormatArg::BigInteger("255"), "X", &Inv(), "0FF"},
        NumberCase{FormatArg::BigInteger("127"), "X", &Inv(), "7F"},
        NumberCase{FormatArg::BigInteger("0"), "X", &Inv(), "0"},
        NumberCase{FormatArg::BigInteger("-0"), "X2", &Inv(), "00"},
        NumberCase{FormatArg::BigInteger("-8"), "X", &Inv(), "8"},
        NumberCase{FormatArg::BigInteger("-9"), "X", &Inv(), "F7"},
        NumberCase{FormatArg::BigInteger("-128"), "X", &Inv(), "80"},
        NumberCase{FormatArg::BigInteger("-129"), "X", &Inv(), "F7F"},
        NumberCase{FormatArg::BigInteger("3054"), "x", &Inv(), "0bee"},
        NumberCase{FormatArg::BigInteger("-1"), "x6", &Inv(), "ffffff"},
        NumberCase{FormatArg::BigInteger("255"), "X5", &Inv(), "000FF"},
        NumberCase{FormatArg::BigInteger("18446744073709551616"), "X", &Inv(), "10000000000000000"},
        NumberCase{FormatArg::BigInteger("-18446744073709551616"), "X", &Inv(), "F0000000000000000"},
        NumberCase{FormatArg::BigInteger("-18446744073709551617"), "X", &Inv(), "EFFFFFFFFFFFFFFFF"}));

// Custom patterns: placeholders, point, grouping, scaling, percent, literals, sections.
INSTANTIATE_TEST_SUITE_P(
    Custom, NumberPatterns,
    ::testing::Values(
        NumberCase{4.6, "0", &Inv(), "5"}, NumberCase{5, "00", &Inv(), "05"},
        NumberCase{123, "00", &Inv(), "123"}, NumberCase{1.0, "0.000", &Inv(), "1.000"},
        NumberCase{1.23456, "0.####", &Inv(), "1.2346"}, NumberCase{2.0, "0.####", &Inv(), "2"},
        NumberCase{1.5, "0.####", &De(), "1,5"}, NumberCase{0.5, "#.###", &Inv(), ".5"},
        NumberCase{0.0, "#.###", &Inv(), ""}, NumberCase{1234.0, "#.###", &Inv(), "1234"},
        NumberCase{1.23456, "#.#", &Inv(), "1.2"}, NumberCase{0.04, "#.#", &Inv(), ""},
        NumberCase{0.0, "#,#", &Inv(), ""}, NumberCase{1234567, "#,#", &Inv(), "1,234,567"},
        NumberCase{1234567, "#,##0.0", &Fr(), "1\u202F234\u202F567,0"}, NumberCase{0.1, "0%", &Inv(), "10%"},
        NumberCase{0.125, "0%", &Inv(), "13%"}, NumberCase{1.0, "0%", &Inv(), "100%"},
        NumberCase{1234567890.0, "#,##0,,", &Inv(), "1,235"}, NumberCase{1500.0, "0,", &Inv(), "2"},
        NumberCase{12345.0, "0.00E+000", &Inv(), "1.23E+004"}, NumberCase{0.00012, "0.0e0", &Inv(), "1.2e-4"},
        NumberCase{5, "0 'kg'", &Inv(), "5 kg"}, NumberCase{5, "\"#\"0", &Inv(), "#5"},
        NumberCase{5, "\\#0", &Inv(), "#5"}, NumberCase{-5, "0;(0)", &Inv(), "(5)"},
        NumberCase{5, "0;(0)", &Inv(), "5"}, NumberCase{0, "0;(0);'zero'", &Inv(), "zero"},
        NumberCase{-0.001, "0.00;(0.00);'zero'", &Inv(), "zero"},
        NumberCase{-0.001, "0.00;(0.00)", &Inv(), "0.00"}, NumberCase{-1.5, "0.0", &Inv(), "-1.5"},
        NumberCase{-0.001, "0.00", &Inv(), "0.00"}, NumberCase{12.5, ".0", &Inv(), "12.5"},
        NumberCase{42, "'n='#", &Inv(), "n=42"}, NumberCase{12.345f, "0.000", &Inv(), "12.345"},
        NumberCase{1999.0f / 1000.0f, "0.##", &Inv(), "2"}));

// NaN and the infinities have no digits to lay out, so the pattern has no effect: F2 adds no
// decimals and N0 no grouping.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, NumberPatterns,
    ::testing::Values(NumberCase{std::numeric_limits<double>::quiet_NaN(), "N0", &Inv(), "NaN"},
                      NumberCase{std::numeric_limits<double>::infinity(), "0.00", &Inv(), "Infinity"},
                      NumberCase{-std::numeric_limits<float>::infinity(), "F2", &Inv(), "-Infinity"}));

// The expected text is a std::string, not a literal, because one case builds a million spaces.
struct CompositeCase {
    const char* format;
    std::vector<FormatArg> args;
    const Culture* culture;
    std::string expected;
};

// Cuts the expected text to 40 characters; the case with a million spaces would otherwise flood
// the test output.
void PrintTo(const CompositeCase& c, std::ostream* os) {
    *os << "format \"" << c.format << "\" expecting \"" << c.expected.substr(0, 40)
        << (c.expected.size() > 40 ? "...\"" : "\"");
}

class CompositeFormats : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeFormats, FillsPlaceholders) {
    const CompositeCase& c = GetParam();
    EXPECT_EQ(Format(*c.culture, c.format, c.args), c.expected);
}

// Braces are read from the left: in "{{{0}}}" the first two give a literal brace and the third
// opens the placeholder, so 5 prints as {5}. A positive width pads on the left, a negative one on
// the right, and a width too small cuts nothing (12345 in width 2). Null and empty arguments print
// as nothing. In "{0:a}}}}b}" the pattern becomes a}}b, which has no digit placeholder, so the
// number itself does not appear.
INSTANTIATE_TEST_SUITE_P(
    All, CompositeFormats,
    ::testing::Values(
        CompositeCase{"{0} {1}/{2}", {"Kills:", 3, 4}, &Inv(), "Kills: 3/4"},
        CompositeCase{"{1}{0}{1}", {"a", "b"}, &Inv(), "bab"},
        CompositeCase{"{{0}} {{{0}}}", {5}, &Inv(), "{0} {5}"},
        CompositeCase{"[{0,6}]", {42}, &Inv(), "[    42]"},
        CompositeCase{"[{0,-6}]", {42}, &Inv(), "[42    ]"},
        CompositeCase{"[{0,2}]", {12345}, &Inv(), "[12345]"},
        CompositeCase{"[{0 , -4 :0.0}]", {1.25}, &Inv(), "[1.3 ]"},
        CompositeCase{"{0:0.000} {1}", {"1.5", "K"}, &Inv(), "1.5 K"},  // a pattern does not touch text
        CompositeCase{"{0,6:#.#} {1}", {"1.234", "M"}, &Inv(), " 1.234 M"},
        CompositeCase{"{0:N0}", {1234567.0}, &De(), "1.234.567"},
        CompositeCase{"[{0,8:N0}]", {1234.0}, &Fr(), "[   1\u202F234]"},  // width counts characters
        CompositeCase{"{0}|{1}|{2}", {FormatArg(), nullptr, true}, &Inv(), "||True"},
        CompositeCase{"{0}{1}", {'x', std::string_view("yz")}, &Inv(), "xyz"},
        CompositeCase{"{0:0.##}", {2.5f}, &De(), "2,5"},
        CompositeCase{"{0:a}}}}b}", {5}, &Inv(), "a}}b"},  // doubled braces inside a pattern
        CompositeCase{"{0:{{0}}}", {5}, &Inv(), "{5}"},
        CompositeCase{"{0:P}|{1:P0}", {0.5, 1}, Us(), "50.00 %|100 %"},
        CompositeCase{"{0,1000001}", {"x"}, &Inv(), std::string(1'000'000, ' ') + "x"},
        CompositeCase{"plain", {}, &Inv(), "plain"}));

// Each argument is turned into a FormatArg by its own type: text, float, signed and unsigned
// integers. 1.25f with F1 gives 1.3, as halves in patterns round away from zero. The second call
// has an empty argument list.
TEST(CompositeFormats, FormatWithConvertsEveryArgument) {
    const std::string owned = "owned";
    EXPECT_EQ(FormatWith(Inv(), "{0} {1:F1} {2} {3}", owned, 1.25f, -7LL, 8u), "owned 1.3 -7 8");
    EXPECT_EQ(FormatWith(Inv(), "no args"), "no args");
}

// Text already in the buffer is kept, so a caller that reuses one for separate results has to
// clear it in between.
TEST(CompositeFormats, FormatToAppendsToAReusedBuffer) {
    std::string buffer = "x=";
    const FormatArg args[] = {12.5};
    FormatTo(buffer, Inv(), "{0:0.0}", args);
    EXPECT_EQ(buffer, "x=12.5");
}

// "{1}" is well formed but only argument 0 exists. The last case has widths of opposite sign,
// which would cancel to 0 if added as they stand; the padding they ask for is 18,000,000
// characters together, and that is refused.
TEST(FormatErrors, MalformedFormatsThrowFormatError) {
    const FormatArg one[] = {1};
    for (const char* bad :
         {"{0", "{", "}", "a}b", "{a}", "{}", "{-1}", "{0,}", "{0,x}", "{0:{}", "{0 x}", "{1}",
          "{1000000000}", "{0,99999999}", "{0,16777217}", "{0,9000000}{0,-9000000}"}) {
        EXPECT_THROW(Format(Inv(), bad, one), FormatError) << bad;
    }
}

// Three of these are wrong for any number: a quote left open, a backslash with nothing after it,
// and an unknown letter. X and D2 fail because 1.5 is not an integer type.
TEST(FormatErrors, MalformedPatternsThrowFormatError) {
    for (const char* bad : {"0 'unclosed", "0\\", "Q2", "X", "D2"}) {
        EXPECT_THROW(ToString(1.5, bad, Inv()), FormatError) << bad;
    }
    // The same D2 is accepted for an int, which shows that the value's type caused the error
    // above.
    EXPECT_NO_THROW(ToString(15, "D2", Inv()));
}

TEST(FormatErrors, AbsentFormatOrArgumentsIsAnArgumentError) {
    const FormatArg one[] = {1};
    try {
        FormatNullable(&Inv(), std::nullopt, std::span<const FormatArg>(one));
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test by itself.
        FAIL() << "no error";
    } catch (const FormatArgumentError& e) {
        EXPECT_EQ(e.ParameterName(), "format");
    }
    try {
        // The culture is null as well, yet the error names args, so a null culture is not what
        // gets reported.
        FormatNullable(nullptr, "{0}", std::nullopt);
        FAIL() << "no error";
    } catch (const FormatArgumentError& e) {
        EXPECT_EQ(e.ParameterName(), "args");
    }
    EXPECT_EQ(FormatNullable(&Inv(), "{0}", std::span<const FormatArg>(one)), "1");
    // The digits are checked when the argument is made, not when it is formatted: a letter or a
    // sign without digits is refused at once.
    EXPECT_THROW(FormatArg::BigInteger("12a"), FormatArgumentError);
    EXPECT_THROW(FormatArg::BigInteger("-"), FormatArgumentError);
}

TEST(FormatErrors, MessageNamesTheFault) {
    const FormatArg one[] = {1};
    try {
        Format(Inv(), "only {1}", one);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        // Looks only for the index of the absent argument, which leaves the rest of the wording
        // free to change.
        EXPECT_NE(std::string(e.what()).find("argument 1"), std::string::npos) << e.what();
    }
}

// Ties go to the even neighbour here, so 2.5 gives 2, whereas the pattern N0 prints it as 3.
// Values off the tie, such as 2.5001, go to the nearest. The -0.5 row accepts either zero, since
// -0.0 == 0.0.
TEST(Rounding, HalvesGoToEvenOutsidePatterns) {
    const std::pair<double, double> cases[] = {{0.5, 0.0},    {1.5, 2.0},   {2.5, 2.0},
                                               {-2.5, -2.0},  {-3.5, -4.0}, {2.4999, 2.0},
                                               {2.5001, 3.0}, {-0.5, -0.0}, {7.0, 7.0}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfToEven(value), expected) << value;
    // Converting a double outside the int range is undefined in C++, so the result is held at the
    // nearest limit, and NaN becomes 0.
    EXPECT_EQ(RoundHalfToEvenInt(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfToEvenInt(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundHalfToEvenInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfToEvenInt(4.5), 4);
}

// Gives each test an environment without locale variables and afterwards restores the values found
// at the start, so neither the machine's locale nor another test decides the results.
class Cultures : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* old = std::getenv(v);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An empty optional records a variable that was not set, as distinct from one set to
            // empty text.
            _saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : _saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Comes after the variables are restored, so the current culture cannot be picked again
        // from a value the test had set.
        Culture::ResetCurrent();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// The variables are set from weakest to strongest: LANG, then LC_NUMERIC, then LC_ALL, each
// overriding the one before. "C" yields the invariant culture, whose name is empty, and still wins
// over the German LC_NUMERIC.
TEST_F(Cultures, EnvironmentPicksTheFirstSetVariable) {
    EXPECT_EQ(Culture::FromEnvironment().Name(), "");
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Culture::FromEnvironment().Name(), "fr-FR");
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(Culture::FromEnvironment().Name(), "de-DE");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Culture::FromEnvironment().Name(), "");
    setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(Culture::FromEnvironment().Name(), "de-DE");
}

// Anything from "." or "@" on is ignored, case does not matter, and an unlisted region falls back
// to its language (de_LU to de-DE). An unknown language gives the invariant culture, whereas Find
// returns null for an unknown name.
TEST_F(Cultures, LocaleNamesMapToCultures) {
    const std::pair<const char*, const char*> cases[] = {{"de_DE.UTF-8", "de-DE"},
                                                         {"en_US", "en-US"},
                                                         {"en_GB.utf8", "en-GB"},
                                                         {"fr_FR@euro", "fr-FR"},
                                                         {"de_LU.UTF-8", "de-DE"},
                                                         {"POSIX", ""},
                                                         {"C.UTF-8", ""},
                                                         {"xx_YY", ""},
                                                         {"", ""},
                                                         {"EN-us", "en-US"}};
    for (const auto& [locale, name] : cases) EXPECT_EQ(Culture::FromLocale(locale).Name(), name) << locale;
    EXPECT_EQ(Culture::Find("zz-ZZ"), nullptr);
}

TEST_F(Cultures, CurrentFollowsEnvironmentUntilOverridden) {
    setenv("LANG", "de_DE.UTF-8", 1);
    // The new LANG counts only once the current culture is reset; one chosen earlier would
    // otherwise stay in force.
    Culture::ResetCurrent();
    EXPECT_EQ(FormatWith("{0:N2}", 1234.5), "1.234,50");
    Culture::SetCurrent(Culture::Invariant());
    EXPECT_EQ(FormatWith("{0:N2}", 1234.5), "1,234.50");
    // The decimal separator comes before the group separator in the constructor: 1234.5 with N1
    // becomes 1_234'5.
    Culture::SetCurrent(Culture("x-custom", "'", "_"));
    EXPECT_EQ(ToString(1234.5, "N1"), "1_234'5");
}

TEST(CultureSeparators, InvariantAndUsShareSeparators) {
    const Culture& us = *Culture::Find("en-US");
    EXPECT_EQ(us.DecimalSeparator(), Inv().DecimalSeparator());
    EXPECT_EQ(us.GroupSeparator(), Inv().GroupSeparator());
    EXPECT_EQ(De().GroupSeparator(), ".");
    // One character but three bytes in UTF-8, so code that takes separators to be a single byte
    // would break on French output.
    EXPECT_EQ(Fr().GroupSeparator(), "\u202F");
}

}  // namespace
}  // namespace Platform
