/*
 * Tests a number stored as a double mantissa and a power-of-ten exponent. Construction and
 * arithmetic bring positive values to a mantissa below 1000 with an exponent that is a multiple of
 * three, while negative values stay at exponent 0. The tests either go through that normalisation
 * or set the two fields directly to see how unnormalised values are repaired, compared and
 * printed. The scaling loops run on a limited budget of steps, and a shared counter records when
 * it is used up.
 */
#include "framework/numbers/big_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "culture_guard.hpp"

namespace Fennowcraft {
namespace {

using Testing::InCulture;

// Sets the fields without normalising, which allows forms such as 5 x 10^4 that the constructor
// would turn into 50 x 10^3.
BigValue Raw(double mantissa, int exponent) {
    BigValue v;
    v.coreValue = mantissa;
    v.coreExponent = exponent;
    return v;
}

// The tolerance is relative to the expected mantissa, so an expected 0 must be met exactly.
void ExpectForm(const BigValue& v, double mantissa, int exponent) {
    EXPECT_NEAR(v.coreValue, mantissa, std::fabs(mantissa) * 1e-12) << "mantissa";
    EXPECT_EQ(v.coreExponent, exponent) << "exponent";
}

TEST(BigValueForm, ConversionFromDoubleNormalises) {
    const struct {
        double x;
        double mantissa;
        int exponent;
    } cases[] = {
        {5250.0, 5.25, 3}, {999.0, 999.0, 0}, {0.5, 0.5, 0},    {-5e6, -5e6, 0},
        {1.5e9, 1.5, 9},   {0.0, 0.0, 0},     {1000.0, 1.0, 3}, {999999.0, 999.999, 3},
    };
    for (const auto& c : cases) {
        // Failures inside ExpectForm all point to the same lines, so the trace tells which input
        // was at fault.
        SCOPED_TRACE(c.x);
        ExpectForm(BigValue(c.x), c.mantissa, c.exponent);
    }
}

TEST(BigValueForm, ValueSetterReadsTheMantissaAtTheCurrentExponent) {
    BigValue v = Raw(1.0, 3);
    // 2000 is read at the present exponent 3, so the value is 2,000,000 and normalises to 2 x
    // 10^6.
    v.Value(2000.0);
    ExpectForm(v, 2.0, 6);

    BigValue odd = Raw(0.0, 2);
    odd.Value(999.0);  // exponent 2 is lowered after the range loops: 99,900 at exponent 0
    ExpectForm(odd, 99900.0, 0);

    BigValue regenerated = Raw(5.0, 4);
    // Reading the value also rewrites the fields: 5 x 10^4 is stored back as 50 x 10^3.
    EXPECT_DOUBLE_EQ(regenerated.Value(), 50.0);
    EXPECT_EQ(regenerated.coreExponent, 3);

    BigValue unsafe = Raw(0.005, 6);
    unsafe.MakeSafe();
    ExpectForm(unsafe, 5.0, 3);
}

TEST(BigValueArithmetic, AddSubtractMultiplyDivide) {
    ExpectForm(BigValue(5000.0) + BigValue(250.0), 5.25, 3);
    ExpectForm(BigValue(5000.0) - BigValue(250.0), 4.75, 3);
    // The negative result goes back to exponent 0 even though its size is above 1000.
    ExpectForm(BigValue(250.0) - BigValue(5000.0), -4750.0, 0);
    // Mantissas multiply and exponents add: 2 * 3 = 6 and 6 + 9 = 15.
    ExpectForm(BigValue(2e6) * BigValue(3e9), 6.0, 15);
    ExpectForm(BigValue(6e15) / BigValue(2e6), 3.0, 9);
    // Dividing by zero does not throw; the dividend comes back unchanged.
    ExpectForm(BigValue(7.0) / BigValue(0.0), 7.0, 0);
    ExpectForm(BigValue(999.0) + BigValue(1.0), 1.0, 3);
    const BigValue a(12.0);
    const BigValue sum = a + BigValue(1.0);
    ExpectForm(a, 12.0, 0);  // the operators copy their left operand
    ExpectForm(sum, 13.0, 0);
}

TEST(BigValueArithmetic, PowAndLerp) {
    // A zero base with a negative power gives 1 and not an infinity.
    ExpectForm(BigValue::Pow(BigValue(0.0), -2), 1.0, 0);
    ExpectForm(BigValue::Pow(BigValue(123.0), 0), 1.0, 0);
    ExpectForm(BigValue::Pow(BigValue(10.0), 3), 1.0, 3);
    ExpectForm(BigValue::Pow(BigValue(1000.0), 100), 1.0, 300);
    ExpectForm(BigValue::Pow(BigValue(10.0), -2), 0.01, 0);
    ExpectForm(BigValue::Lerp(BigValue(0.0), BigValue(1000.0), 0.5f), 500.0, 0);
    // The factor is clamped to the range 0 to 1, so -1 yields the start value and 2 the end value.
    ExpectForm(BigValue::Lerp(BigValue(0.0), BigValue(1000.0), -1.0f), 0.0, 0);
    ExpectForm(BigValue::Lerp(BigValue(0.0), BigValue(1000.0), 2.0f), 1.0, 3);
}

TEST(BigValueComparison, OrderingAndFieldEquality) {
    EXPECT_TRUE(BigValue(1000.0) > BigValue(250.0));
    EXPECT_TRUE(BigValue(-4750.0) < BigValue(1000.0));
    // The exponent decides before the mantissa here: 2 x 10^9 beats 999 x 10^6.
    EXPECT_TRUE(BigValue(2e9) > BigValue(999e6));
    EXPECT_TRUE(BigValue(5.0) <= BigValue(5.0));
    EXPECT_FALSE(BigValue(5.0) < BigValue(5.0));
    // Equality compares fields: 1000 x 10^0 and 1 x 10^3 are neither equal nor ordered.
    const BigValue thousand = Raw(1000.0, 0);
    const BigValue kilo = Raw(1.0, 3);
    EXPECT_FALSE(thousand == kilo);
    EXPECT_FALSE(thousand < kilo);
    EXPECT_FALSE(kilo < thousand);
    // CompareTo has no result for an unordered pair, so one that is neither less nor equal comes
    // out as 1.
    EXPECT_EQ(thousand.CompareTo(kilo), 1);
    EXPECT_EQ(BigValue(3.0).CompareTo(BigValue(4.0)), -1);
    EXPECT_EQ(BigValue(4.0).CompareTo(BigValue(4.0)), 0);
    EXPECT_TRUE(BigValue(4.0).Equals(BigValue(4.0)));
    EXPECT_FALSE(BigValue(4.0).Equals(nullptr));
    EXPECT_EQ(BigValue(4e6).GetHashCode(), BigValue(4e6).GetHashCode());
    // 0.0 and -0.0 compare equal but differ in their bits, so hashing the raw bits would break the
    // rule that equal values share a hash.
    EXPECT_EQ(Raw(0.0, 0).GetHashCode(), Raw(-0.0, 0).GetHashCode());
    ExpectForm(BigValue::Min(BigValue(3.0), BigValue(4e3)), 3.0, 0);
    ExpectForm(BigValue::Max(BigValue(3.0), BigValue(4e3)), 4.0, 3);
}

TEST(BigValueConversions, NumbersAndRounding) {
    EXPECT_DOUBLE_EQ(BigValue(1.5e9).ToDouble(), 1.5e9);
    EXPECT_FLOAT_EQ(BigValue(1.5e9).ToFloat(), 1.5e9f);
    EXPECT_EQ(BigValue(-12345.9).ToInt(), -12345);
    // Values outside the int range stop at its limit instead of overflowing.
    EXPECT_EQ(BigValue(1e30).ToInt(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(BigValue(5e15).ToLong(), 5'000'000'000'000'000LL);
    ExpectForm(BigValue(2.1).Ceiled(), 3.0, 0);
    ExpectForm(BigValue(-2.1).Floored(), -3.0, 0);
    ExpectForm(BigValue(2.1e3).Floored(), 2.1, 3);  // only exponent 0 is rounded
    const BigValue max = BigValue::MaxValue();
    ExpectForm(max, 1.0, std::numeric_limits<std::int32_t>::max());
}

TEST(BigValueSafety, BudgetStopsLoopsAndWarnsOnce) {
    // The counter is shared by the whole program, so only the change since this reading means
    // anything.
    const auto before = BigValue::SafetyWarningCount();
    BigValue big(1e200);
    EXPECT_EQ(BigValue::SafetyWarningCount(), before);
    // Normalising 1e200 took 66 steps of three and fitted the budget, but lining up 1 with
    // exponent 198 goes one power of ten at a time and runs out after 100.
    big.AddValue(BigValue(1.0));
    EXPECT_EQ(BigValue::SafetyWarningCount(), before + 1);
    EXPECT_NEAR(big.ToDouble() / 1e200, 1.0, 1e-12);

    const auto beforeHuge = BigValue::SafetyWarningCount();
    const BigValue huge(1e301);
    EXPECT_EQ(BigValue::SafetyWarningCount(), beforeHuge + 1);
    // 100 steps of three end at exponent 300 and leave 10 as the mantissa; 1e305 leaves 1e5 in the
    // same way.
    ExpectForm(huge, 10.0, 300);
    ExpectForm(BigValue(1e305), 1e5, 300);

    // Infinity stays infinite however often it is divided, so only the budget ends the loop. NaN
    // fails the range comparisons and never enters it.
    const BigValue infinite(std::numeric_limits<double>::infinity());
    EXPECT_EQ(infinite.coreExponent, 300);
    EXPECT_TRUE(std::isinf(infinite.coreValue));
    const BigValue nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(nan.coreValue));
    EXPECT_EQ(nan.coreExponent, 0);

    // A subtrahend 150 orders of magnitude larger is only aligned by 100 steps.
    BigValue five(5.0);
    const auto beforeSubtract = BigValue::SafetyWarningCount();
    five.SubtractValue(BigValue(1e150));
    EXPECT_EQ(BigValue::SafetyWarningCount(), beforeSubtract + 1);
    // 100 steps down turn 1 x 10^150 into a mantissa of 1e100, and that is what gets subtracted
    // from 5.
    EXPECT_NEAR(five.ToDouble() / -1e100, 1.0, 1e-9);
}

class BigValueText : public InCulture {};

TEST_F(BigValueText, ValueStrings) {
    EXPECT_EQ(Raw(12.3456, 3).ValueString(), "12.34K");
    // At exponent 0 the value is rounded to a whole number, whereas the scaled 12.3456 above is
    // cut.
    EXPECT_EQ(Raw(999.6, 0).ValueString(), "1,000");
    EXPECT_EQ(BigValue(-5e6).ValueString(), "-5,000,000");
    EXPECT_EQ(BigValue(12.5).ValueStringDecimal(), "12.50");
    EXPECT_EQ(BigValue(125.0).ValueStringDecimal(), "125");
    // With a limit of 6, a value at exponent 3 is written out in full, while one at exponent 6
    // gets its suffix.
    EXPECT_EQ(Raw(12.345, 3).ValueStringNonTruncated(6), "12,345");
    EXPECT_EQ(Raw(1.5, 6).ValueStringNonTruncated(6), "1.50M");
    EXPECT_EQ(Raw(7.0, 0).ValueStringNonTruncated(6), "7");
    Use("de-DE");
    EXPECT_EQ(Raw(12.3456, 3).ValueString(), "12,34K");
    EXPECT_EQ(Raw(999.6, 0).ValueString(), "1.000");
}

TEST_F(BigValueText, SimpleExponentIsInvariant) {
    // A culture with a decimal comma is set on purpose: the texts below must still use a point.
    Use("de-DE");
    BigValue v = Raw(123.456, 6);
    EXPECT_EQ(v.GetSimpleExponent(), "123.4 M");
    BigValue twelve(12.0);
    EXPECT_EQ(twelve.GetSimpleExponent(), "12");
    BigValue unregenerated = Raw(1.5, 4);
    EXPECT_EQ(unregenerated.GetSimpleExponent(), "15 K");
    // Producing the text normalised the object itself, so the call is not a pure read.
    EXPECT_EQ(unregenerated.coreExponent, 3);
}

}  // namespace
}  // namespace Fennowcraft
