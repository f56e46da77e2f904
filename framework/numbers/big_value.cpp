/*
 * Does arithmetic, comparison, conversion and text output on numbers held as a double mantissa and
 * a decimal exponent. Subtraction, multiplication and division change the raw fields, then call
 * Regenerate to align the exponent to a multiple of three and Normalise to fold the mantissa, in
 * that order; addition goes to Normalise directly. The bounded loops count their steps in one
 * global, which is set back to zero before a run, so an operation has to finish its own loop
 * before it calls another. Short text takes its suffix from the Exponent table.
 */
#include "framework/numbers/big_value.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include "framework/log/dev_log.hpp"
#include "framework/numbers/exponent.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {

namespace {

constexpr int SAFETY_LIMIT = 100;

// The shared step budget. Written only through `SetSafety`, which warns when it runs out.
int g_safety = 0;
std::uint64_t g_safetyWarnings = 0;

// Step 100 logs the warning and turns Budget false at the same moment, so a bounded loop stops
// there and one exhausted run adds one warning. Passing 0 opens a fresh budget.
void SetSafety(int count) {
    g_safety = count;
    if (count >= SAFETY_LIMIT) {
        ++g_safetyWarnings;
        DevLog::LogWarning("BigValue", "BigValue Safety triggered!");
    }
}

void Step() { SetSafety(g_safety + 1); }
bool Budget() { return g_safety < SAFETY_LIMIT; }

// Exponent arithmetic wraps like 32-bit hardware instead of overflowing into undefined behaviour.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
std::int32_t Add(std::int32_t a, std::int32_t b) { return Wrap(static_cast<std::int64_t>(a) + b); }
std::int32_t Sub(std::int32_t a, std::int32_t b) { return Wrap(static_cast<std::int64_t>(a) - b); }

// Folds the upper 32 bits onto the lower ones, so both halves affect the hash. For 1.0 the bits
// are 0x3FF0000000000000 and the result is 0x3FF00000.
std::int32_t DoubleHash(double value) {
    if (value == 0.0) value = 0.0;  // -0 and 0 are equal, so they hash alike
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^
                                     static_cast<std::uint32_t>(bits >> 32));
}

std::string ExponentText(const BigValue& v) {
    // Truncating first keeps "F2" from rounding up: 999.999 shows as 999.99, not as 1000.00 beside
    // the same short name.
    const double truncated = std::trunc(v.coreValue * 100.0) / 100.0;
    std::string text = Platform::ToString(truncated, "F2", Platform::Culture::Current());
    text += Exponent::GetExponent(v.coreExponent).abbr;
    return text;
}

// double to float with out-of-range values going to the infinities (a plain cast is undefined).
float ToSingle(double value) noexcept {
    constexpr double MAX = static_cast<double>(std::numeric_limits<float>::max());
    if (value > MAX) return std::numeric_limits<float>::infinity();
    if (value < -MAX) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and passes through the cast as NaN.
    return static_cast<float>(value);
}

template <class I>
I Truncate(double value) noexcept {
    if (std::isnan(value)) return 0;
    // As a double the 64-bit maximum becomes 2^63, one more than the type holds, so the test has
    // to be >= to catch that value before the cast.
    if (value >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (value <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(value);
}

}  // namespace

BigValue::BigValue(double x) { Normalise(x); }

std::uint64_t BigValue::SafetyWarningCount() noexcept { return g_safetyWarnings; }

void BigValue::Normalise(double mantissa) {
    coreValue = mantissa;
    SetSafety(0);
    // 1234567 at exponent 0 takes two steps to 1.234567 at exponent 6. An infinity never drops
    // below 1000, so it spends all 100 steps and raises the exponent by 300.
    while (coreValue >= 1000.0 && Budget()) {
        coreValue /= 1000.0;
        coreExponent = Add(coreExponent, 3);
        Step();
    }
    // Unwinds small, zero and negative mantissas towards exponent 0: 0.5 x 10^3 becomes 500 and -2
    // x 10^6 becomes -2000000.
    while (coreValue < 1.0 && coreExponent >= 3 && Budget()) {
        coreValue *= 1000.0;
        coreExponent = Sub(coreExponent, 3);
        Step();
    }
    while (coreExponent % 3 != 0 && Budget()) {
        coreValue *= 10.0;
        coreExponent = Sub(coreExponent, 1);
        Step();
    }
    // Negative exponents are absorbed by the mantissa, so 250 x 10^-3 ends as 0.25 at exponent 0.
    while (coreExponent < 0 && Budget()) {
        coreValue /= 10.0;
        coreExponent = Add(coreExponent, 1);
        Step();
    }
}

double BigValue::Value() {
    Regenerate();
    return coreValue;
}

// The exponent already held still counts: writing 5000 at exponent 3 gives 5 x 10^6.
void BigValue::Value(double mantissa) { Normalise(mantissa); }

void BigValue::MakeSafe() {
    // Aligning can multiply the mantissa by 100, so it comes before the fold: 500 x 10^4 becomes
    // 5000 x 10^3, then 5 x 10^6. Normalise alone folds first and aligns later, which would stop
    // at 5000 x 10^3.
    Regenerate();
    Normalise(coreValue);
}

void BigValue::Regenerate() {
    SetSafety(0);
    // Needs no Budget test: a multiple of three is at most three steps away, even where the
    // exponent wraps. A mantissa of 1000 or more is left for Normalise to fold.
    while (coreExponent % 3 != 0) {
        coreExponent = Sub(coreExponent, 1);
        coreValue *= 10.0;
        Step();
    }
}

void BigValue::SetValue(const BigValue& v) {
    coreValue = v.coreValue;
    coreExponent = v.coreExponent;
    Regenerate();
}

void BigValue::AddValue(const BigValue& v) {
    if (coreExponent == v.coreExponent) {
        Normalise(coreValue + v.coreValue);
        return;
    }
    const bool thisHigher = coreExponent > v.coreExponent;
    const BigValue high = thisHigher ? *this : v;
    const BigValue low = thisHigher ? v : *this;
    SetSafety(0);
    // The higher number is brought down to the lower exponent. For 2 x 10^6 plus 5 x 10^3, 2
    // becomes 2000 at exponent 3, the sum is 2005 and Normalise returns 2.005 x 10^6.
    double scaled = high.coreValue;
    std::int32_t working = high.coreExponent;
    do {
        scaled *= 10.0;
        working = Sub(working, 1);
        Step();
    } while (working != low.coreExponent && Budget());
    // Has to be set before Normalise, which moves the exponent on from its current value.
    coreExponent = working;
    Normalise(low.coreValue + scaled);
    SetSafety(0);
    // Has work to do only when Normalise ran out of budget before the exponent was aligned.
    while (coreExponent % 3 != 0 && Budget()) {
        coreValue *= 10.0;
        coreExponent = Sub(coreExponent, 1);
        Step();
    }
}

void BigValue::SubtractValue(const BigValue& v) {
    // Works on copies, so v keeps its fields. For 5 x 10^6 minus 2 x 10^3, 2 shrinks to 0.002 and
    // leaves about 4.998 x 10^6.
    double mantissa = v.coreValue;
    std::int32_t exponent = v.coreExponent;
    SetSafety(0);
    if (exponent > coreExponent) {
        while (exponent > coreExponent && Budget()) {
            mantissa *= 10.0;
            exponent = Sub(exponent, 1);
            Step();
        }
    } else if (exponent < coreExponent) {
        while (exponent < coreExponent && Budget()) {
            mantissa /= 10.0;
            exponent = Add(exponent, 1);
            Step();
        }
    }
    coreValue -= mantissa;
    Regenerate();
    Normalise(coreValue);
}

void BigValue::MultiplyValue(const BigValue& v) {
    coreValue *= v.coreValue;
    coreExponent = Add(coreExponent, v.coreExponent);
    Regenerate();
    Normalise(coreValue);
}

void BigValue::DivideValue(const BigValue& v) {
    if (v.coreValue != 0.0) {
        coreValue /= v.coreValue;
        // 1 divided by 4 x 10^3 gives 0.25 x 10^-3, which Normalise turns into 0.00025 at exponent
        // 0.
        coreExponent = Sub(coreExponent, v.coreExponent);
    }
    Regenerate();
    Normalise(coreValue);
}

bool operator<(const BigValue& a, const BigValue& b) {
    if (a.coreExponent == b.coreExponent) return a.coreValue < b.coreValue;
    // Relies on normal form when the exponents differ: a number at exponent 0 is then negative or
    // below 1000, so it ranks under one at exponent 3 or more. Scaling copies below 10 also lines
    // up 1000 x 10^0 with 1 x 10^3.
    BigValue x = a;
    BigValue y = b;
    SetSafety(0);
    while (x.coreValue >= 10.0 && Budget()) {
        x.coreValue /= 10.0;
        x.coreExponent = Add(x.coreExponent, 1);
        Step();
    }
    SetSafety(0);
    while (y.coreValue >= 10.0 && Budget()) {
        y.coreValue /= 10.0;
        y.coreExponent = Add(y.coreExponent, 1);
        Step();
    }
    if (x.coreExponent != y.coreExponent) return x.coreExponent < y.coreExponent;
    return x.coreValue < y.coreValue;
}

int BigValue::CompareTo(const BigValue& other) const {
    if (*this < other) return -1;
    if (*this == other) return 0;
    return 1;
}

std::int32_t BigValue::GetHashCode() const noexcept {
    // Unsigned arithmetic makes overflow wrap. Zero at exponent 0 gives 91, then 91 x 7 = 637.
    std::uint32_t h = 13u * 7u + static_cast<std::uint32_t>(DoubleHash(coreValue));
    h = h * 7u + static_cast<std::uint32_t>(coreExponent);
    return static_cast<std::int32_t>(h);
}

BigValue BigValue::MaxValue() noexcept {
    BigValue v;
    v.coreValue = 1.0;
    // This exponent is not a multiple of three, so regenerating a copy gives 10 x 10^2147483646.
    v.coreExponent = std::numeric_limits<std::int32_t>::max();
    return v;
}

BigValue BigValue::Pow(const BigValue& f, std::int32_t p) {
    if (p == 0) return BigValue(1.0);
    // Widened before negation, because the smallest 32-bit integer has no positive counterpart in
    // 32 bits.
    const std::int64_t n = p < 0 ? -static_cast<std::int64_t>(p) : p;
    BigValue accumulator = f;
    // Multiplies n - 1 times, so the cost grows with p. Folding in each round keeps the mantissa
    // small: 2 x 10^3 cubed goes through 4 x 10^6 to 8 x 10^9.
    for (std::int64_t i = 1; i < n; ++i) {
        accumulator.coreValue *= f.coreValue;
        accumulator.coreExponent = Add(accumulator.coreExponent, f.coreExponent);
        accumulator.Regenerate();
        accumulator.Normalise(accumulator.coreValue);
    }
    if (p < 0) {
        BigValue one(1.0);
        one.DivideValue(accumulator);
        return one;
    }
    return accumulator;
}

BigValue BigValue::Lerp(const BigValue& a, const BigValue& b, float t) {
    // The ends return the operands themselves, free of the rounding that (b - a) + a could bring.
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return ((b - a) * BigValue(static_cast<double>(t))) + a;
}

double BigValue::ToDouble() const noexcept {
    // From exponent 309 the power is infinite. ToInt and ToLong then saturate, or give 0 for a
    // zero mantissa, since zero times infinity is NaN.
    return coreValue * std::pow(10.0, static_cast<double>(coreExponent));
}

float BigValue::ToFloat() const noexcept {
    // The power is a float, so a nonzero mantissa gives an infinity from exponent 39 on.
    return ToSingle(coreValue) * std::pow(10.0f, static_cast<float>(coreExponent));
}

std::int32_t BigValue::ToInt() const noexcept { return Truncate<std::int32_t>(ToDouble()); }

std::int64_t BigValue::ToLong() const noexcept { return Truncate<std::int64_t>(ToDouble()); }

BigValue BigValue::Ceiled() const {
    BigValue copy = *this;
    // The result is not folded: 999.5 becomes 1000 at exponent 0 until MakeSafe is called.
    if (coreExponent == 0) copy.coreValue = static_cast<double>(std::ceil(ToSingle(coreValue)));
    return copy;
}

BigValue BigValue::Floored() const {
    BigValue copy = *this;
    if (coreExponent == 0) copy.coreValue = static_cast<double>(std::floor(ToSingle(coreValue)));
    return copy;
}

std::string BigValue::ValueString() const {
    if (coreExponent <= 0) return Platform::ToString(coreValue, "N0", Platform::Culture::Current());
    return ExponentText(*this);
}

std::string BigValue::ValueStringDecimal() const {
    // A negative number in normal form passes this test whatever its size, so it is shown with two
    // decimals.
    if (coreValue < 100.0 && coreExponent == 0)
        return Platform::ToString(coreValue, "F2", Platform::Culture::Current());
    return ValueString();
}

std::string BigValue::ValueStringNonTruncated(std::int32_t numbersBeforeTruncating) const {
    // With a limit of 6, 12.5 x 10^3 is written out in full as 12500 with grouping, while 1.5 x
    // 10^6 becomes 1.50M.
    if (coreExponent > 0 && coreExponent >= numbersBeforeTruncating) return ExponentText(*this);
    if (coreExponent > 0) {
        const double full =
            coreValue * static_cast<double>(std::pow(10.0f, static_cast<float>(coreExponent)));
        return Platform::ToString(full, "N0", Platform::Culture::Current());
    }
    return Platform::ToString(coreValue, "N0", Platform::Culture::Current());
}

std::string BigValue::GetSimpleExponent() {
    Regenerate();
    return Exponent::To_aa_Notation(coreValue, coreExponent, Exponent::LETTER_FORMAT,
                                    &Platform::Culture::Invariant());
}

}  // namespace Fennowcraft
