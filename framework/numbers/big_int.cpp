/*
 * Implements the heavier operations of a reference-counted handle over a GMP integer: division,
 * powers, hashing, logarithms, formatting and parsing. Value() and Mutable() reach the same shared
 * State, so a write shows in each handle to that number. Division, Pow and the reading methods
 * check their input before they write, so a refused call leaves the number as it was. Pattern
 * formatting passes the number on as decimal text, and both XML and saved text come back through
 * Parse.
 */
#include "framework/numbers/big_int.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "framework/numbers/exponent.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {

namespace {

// Results beyond this many bits are refused instead of exhausting memory.
constexpr double MAX_POW_BITS = 1u << 30;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

BigInt::BigInt() : _state(new State()) {}

// Starts with one reference and no saved text, so a Clone does not carry over the original's
// saveString.
BigInt::BigInt(const mpz_class& value) : _state(new State{value, {}, 1}) {}

void BigInt::Destroy(State* state) noexcept { delete state; }

void BigInt::ThrowDivideByZero() { throw std::domain_error("BigInt division by zero."); }

BigInt& BigInt::operator/=(const BigInt& right) {
    // GMP does not throw on a zero divisor but raises a fatal arithmetic error, so zero is caught
    // first.
    if (sgn(right.Value()) == 0) ThrowDivideByZero();
    // Truncates toward zero: -7 / 2 gives -3. GMP allows the result to overlap an operand, so
    // dividing a number by itself works.
    mpz_tdiv_q(Mutable().get_mpz_t(), Value().get_mpz_t(), right.Value().get_mpz_t());
    return *this;
}

BigInt BigInt::Pow(const BigInt& me, int exponent) {
    if (exponent < 0) throw std::domain_error("BigInt power with a negative exponent.");
    // Copies the handle, not the number, so the power is written into `me` as well. `v` points at
    // that same number.
    BigInt result = me;
    const mpz_srcptr v = me.Value().get_mpz_t();
    // 0, 1 and -1 stay small whatever the exponent; anything else grows by its bit length.
    if (mpz_cmpabs_ui(v, 1) > 0 &&
        static_cast<double>(mpz_sizeinbase(v, 2)) * static_cast<double>(exponent) > MAX_POW_BITS)
        throw std::domain_error("BigInt power too large to represent.");
    // The size check above is an upper estimate, bit length times exponent: 2 counts as 2 bits, so
    // an exponent of 536870912 just passes and 536870913 is refused.
    mpz_pow_ui(result.Mutable().get_mpz_t(), v, static_cast<unsigned long>(exponent));
    return result;
}

int BigInt::CompareTo(const BigInt& other) const noexcept {
    const int c = cmp(Value(), other.Value());
    // GMP promises only the sign of its comparison, so it is reduced to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

// Hashes the bytes of the magnitude. GMP keeps no leading zero limbs, so equal values have equal
// bytes, and zero hashes an empty view. The hash follows the value, so a number used as a key in a
// hash container must not be changed in place while it is stored there.
std::size_t BigInt::Hash() const noexcept {
    const mpz_srcptr v = Value().get_mpz_t();
    const std::string_view limbs(reinterpret_cast<const char*>(mpz_limbs_read(v)),
                                 mpz_size(v) * sizeof(mp_limb_t));
    const std::size_t h = std::hash<std::string_view>()(limbs);
    // The limbs hold no sign; flipping the bits makes 5 and -5 hash differently.
    return mpz_sgn(v) < 0 ? ~h : h;
}

std::int32_t BigInt::GetHashCode() const noexcept {
    const auto h = static_cast<std::uint64_t>(Hash());
    // Folds the upper half into the lower, so both halves of a 64-bit hash count.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(h ^ (h >> 32)));
}

float BigInt::ToFloat() const noexcept {
    const mpz_srcptr v = Value().get_mpz_t();
    // More than 200 bits is far beyond the float range of about 128, and stopping there keeps
    // mpz_get_d within what a double can hold.
    const double d =
        mpz_sizeinbase(v, 2) > 200 ? std::numeric_limits<double>::infinity() : std::fabs(mpz_get_d(v));
    // Beyond the float range the nearest float is the infinity (a plain cast would be undefined).
    const float magnitude = d > static_cast<double>(std::numeric_limits<float>::max())
                                ? std::numeric_limits<float>::infinity()
                                : static_cast<float>(d);
    return mpz_sgn(v) < 0 ? -magnitude : magnitude;
}

double BigInt::Log10() const noexcept {
    const mpz_srcptr v = Value().get_mpz_t();
    if (mpz_sgn(v) == 0) return -std::numeric_limits<double>::infinity();
    if (mpz_sgn(v) < 0) return std::numeric_limits<double>::quiet_NaN();
    // A double holds magnitudes below 2^1024, so up to 1000 bits convert directly.
    if (mpz_sizeinbase(v, 2) <= 1000) return std::log10(mpz_get_d(v));
    long exponent = 0;
    // Splits the value into a mantissa from 0.5 up to 1 and a power of two: 2^2000 gives 0.5 and
    // 2001, so the sum is about 602.06.
    const double mantissa = mpz_get_d_2exp(&exponent, v);
    return std::log10(mantissa) + static_cast<double>(exponent) * std::log10(2.0);
}

std::string BigInt::ToString() const { return Value().get_str(10); }

std::string BigInt::ToString(std::string_view pattern) const {
    return ToString(pattern, Platform::Culture::Current());
}

std::string BigInt::ToString(std::string_view pattern, const Platform::Culture& culture) const {
    return Platform::ToString(FormatArgOf(*this), pattern, culture);
}

std::string BigInt::ToFormattedString() const {
    const Platform::Culture& culture = Platform::Culture::Current();
    // Negative values are below 1000 too, so they take this branch whatever their size.
    if (cmp(Value(), 1000) < 0) return ToString("N0", culture);
    mpz_class scaled = Value();
    int exponent = 3;
    // Leaves `scaled` below 1,000,000, which fits a long on each platform: 1,234,567 becomes 1234
    // with exponent 6.
    while (cmp(scaled, 1'000'000) >= 0) {
        mpz_tdiv_q_ui(scaled.get_mpz_t(), scaled.get_mpz_t(), 1000);
        exponent += 3;
    }
    // Thousands of the exponent's unit, truncated to two decimals in single precision.
    const float tenths = static_cast<float>(scaled.get_si()) / 10.0f;
    // The cast drops the fraction, so nothing rounds up: 1234 gives 123.4, then 123, then 1.23,
    // and 1999 gives 1.99.
    const float truncated = static_cast<float>(static_cast<long>(tenths)) / 100.0f;
    std::string text = Platform::ToString(truncated, "F2", culture);
    text += Exponent::GetExponent(exponent).abbr;
    return text;
}

std::string BigInt::GetSimpleExponent(std::optional<std::string_view> format,
                                      const Platform::Culture* culture) const {
    return Exponent::To_aa_Notation(*this, format, culture);
}

int BigInt::DigitCount() const noexcept {
    const mpz_srcptr v = Value().get_mpz_t();
    // The logarithm of zero is minus infinity, which cannot be converted to int.
    if (mpz_sgn(v) == 0) return 1;
    double logarithm = 0.0;
    if (mpz_sizeinbase(v, 2) <= 1000) {
        logarithm = std::log(std::fabs(mpz_get_d(v))) / std::log(10.0);
    } else {
        long exponent = 0;
        // The mantissa carries the number's sign, which must go before the logarithm is taken.
        const double mantissa = std::fabs(mpz_get_d_2exp(&exponent, v));
        logarithm = (std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0)) / std::log(10.0);
    }
    return static_cast<int>(logarithm) + 1;
}

std::optional<BigInt> BigInt::TryParse(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Also rejects a lone sign. The digit check that follows is needed because mpz_set_str itself
    // skips white space inside the text, so "1 000" would pass as 1000.
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    BigInt result;
    if (mpz_set_str(result.Mutable().get_mpz_t(), std::string(text).c_str(), 10) != 0) return std::nullopt;
    if (negative) mpz_neg(result.Mutable().get_mpz_t(), result.Value().get_mpz_t());
    return result;
}

BigInt BigInt::Parse(std::string_view text) {
    if (auto parsed = TryParse(text)) return *std::move(parsed);
    // Quotes at most the first 64 bytes, which keeps the message short for long input.
    throw std::invalid_argument("Not a decimal integer: \"" + std::string(text.substr(0, 64)) + "\".");
}

void BigInt::ReadXml(std::string_view elementText) {
    // Parsed into a separate number first, so bad text throws before this one changes. Copying the
    // value, and not the handle, lets the other handles see it.
    const BigInt parsed = Parse(elementText);
    Mutable() = parsed.Value();
}

void BigInt::OnAfterDeserialize() {
    const BigInt parsed = Parse(_state->saveString);
    Mutable() = parsed.Value();
}

// Goes through decimal text, so large values keep each digit.
Platform::FormatArg FormatArgOf(const BigInt& value) {
    return Platform::FormatArg::BigInteger(value.ToString());
}

}  // namespace Fennowcraft
