#pragma once
// A large number as a double mantissa and a decimal exponent kept at a multiple of three:
// coreValue x 10^coreExponent, far beyond the range of a double.
//
// Normal form: a positive number of 1000 or more has 1 <= coreValue < 1000 and a positive
// exponent that is a multiple of 3; smaller positive numbers, zero and every negative number
// keep exponent 0 and the whole value in the mantissa. Every normalising loop is bounded by one
// shared budget of 100 steps; running out stops the loop where it is and logs the warning
// "BigValue Safety triggered!" (category "BigValue") through the developer log.
//
// A plain value (copied on assignment). Exponent arithmetic wraps on 32-bit overflow instead
// of being undefined. Main thread only: the step budget is shared by all numbers.

#include <cstdint>
#include <string>

namespace Fennowcraft {

class BigValue {
public:
    // Stored by name in editor data.
    double coreValue = 0.0;
    std::int32_t coreExponent = 0;

    BigValue() noexcept = default;
    // Mantissa 0 at exponent 0, then normalised with x.
    BigValue(double x);

    double CoreValue() const noexcept { return coreValue; }
    void SetCoreValue(double value) noexcept { coreValue = value; }
    std::int32_t CoreExponent() const noexcept { return coreExponent; }
    void SetCoreExponent(std::int32_t value) noexcept { coreExponent = value; }

    // The `Value` property. Reading regenerates and returns the mantissa (not the whole number);
    // writing normalises with the written mantissa at the current exponent.
    double Value();
    void Value(double mantissa);

    void MakeSafe();
    // Moves the exponent down to a multiple of three, scaling the mantissa up.
    void Regenerate();
    // Copies v, then regenerates.
    void SetValue(const BigValue& v);
    void AddValue(const BigValue& v);
    // The subtrahend is aligned to this number's exponent.
    void SubtractValue(const BigValue& v);
    void MultiplyValue(const BigValue& v);
    // A zero divisor leaves the dividend.
    void DivideValue(const BigValue& v);

    friend BigValue operator+(BigValue a, const BigValue& b) {
        a.AddValue(b);
        return a;
    }
    friend BigValue operator-(BigValue a, const BigValue& b) {
        a.SubtractValue(b);
        return a;
    }
    friend BigValue operator*(BigValue a, const BigValue& b) {
        a.MultiplyValue(b);
        return a;
    }
    friend BigValue operator/(BigValue a, const BigValue& b) {
        a.DivideValue(b);
        return a;
    }

    // Field equality: 1000 x 10^0 is not equal to 1 x 10^3, though neither is less.
    friend bool operator==(const BigValue& a, const BigValue& b) noexcept {
        return a.coreValue == b.coreValue && a.coreExponent == b.coreExponent;
    }
    friend bool operator<(const BigValue& a, const BigValue& b);
    friend bool operator>(const BigValue& a, const BigValue& b) { return b < a; }
    friend bool operator<=(const BigValue& a, const BigValue& b) { return a < b || a == b; }
    friend bool operator>=(const BigValue& a, const BigValue& b) { return a > b || a == b; }

    bool Equals(const BigValue& other) const noexcept { return *this == other; }
    bool Equals(const BigValue* other) const noexcept { return other != nullptr && *this == *other; }
    // -1 if this < other, 0 if the fields are equal, otherwise 1.
    int CompareTo(const BigValue& other) const;
    std::int32_t GetHashCode() const noexcept;

    static BigValue Min(const BigValue& a, const BigValue& b) { return a <= b ? a : b; }
    static BigValue Max(const BigValue& a, const BigValue& b) { return a >= b ? a : b; }
    // Mantissa 1 at the largest exponent, not normalised.
    static BigValue MaxValue() noexcept;
    // p = 0 gives 1; negative powers divide 1 by the result (so 0 to a negative power is 1).
    static BigValue Pow(const BigValue& f, std::int32_t p);
    // a for t <= 0, b for t >= 1, else ((b - a) x t) + a.
    static BigValue Lerp(const BigValue& a, const BigValue& b, float t);

    double ToDouble() const noexcept;
    float ToFloat() const noexcept;
    // Truncated toward zero; out-of-range values saturate and NaN gives 0.
    std::int32_t ToInt() const noexcept;
    std::int64_t ToLong() const noexcept;

    // With exponent 0 the mantissa, taken to a float, rounded up (down); otherwise unchanged.
    BigValue Ceiled() const;
    BigValue Floored() const;
    void Ceil() { *this = Ceiled(); }
    void Floor() { *this = Floored(); }

    // "12.34K" (mantissa truncated to two decimals, "F2", short name) or the grouped mantissa
    // ("N0") at exponent 0, in the current culture.
    std::string ValueString() const;
    // "F2" of the mantissa below 100 at exponent 0; otherwise `ValueString`.
    std::string ValueStringDecimal() const;
    // Full grouped digits below exponent `numbersBeforeTruncating`, the short form from it on.
    std::string ValueStringNonTruncated(std::int32_t numbersBeforeTruncating) const;
    // Regenerates, then the letter notation "{0:0.000} {1}" in the invariant culture.
    std::string GetSimpleExponent();

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("coreValue", coreValue);
        visitor.Field("coreExponent", coreExponent);
    }

    // How many times the step budget has run out in this run (each time logs the warning).
    static std::uint64_t SafetyWarningCount() noexcept;

private:
    void Normalise(double mantissa);
};

}  // namespace Fennowcraft

template <>
struct std::hash<Fennowcraft::BigValue> {
    std::size_t operator()(const Fennowcraft::BigValue& value) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(value.GetHashCode()));
    }
};
