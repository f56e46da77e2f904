#pragma once
// An arbitrary-precision integer with shared, in-place arithmetic.
//
// A `BigInt` is a handle: copying it shares the number, like copying a reference. The
// arithmetic operators change their LEFT operand in place and return it, so after
// `c = a + b` the handles c and a share one number (and `b = a * a` squares a). Callers that
// need the old value copy it first with `Clone()`. `const` on a handle does not protect the
// number it shares. Handles are not thread-safe (main thread only, like all framework state).
//
// Errors reach the caller: division by zero and a negative or oversized `Pow` exponent throw
// `std::domain_error`; text that is not a decimal integer throws `std::invalid_argument`.

#include <gmpxx.h>

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/format/culture.hpp"
#include "platform/format/format_arg.hpp"

namespace Fennowcraft {

template <class T>
concept BigIntOperand = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

class BigInt {
public:
    BigInt();
    template <BigIntOperand T>
    BigInt(T value) : BigInt() {
        Assign(value);
    }
    explicit BigInt(const mpz_class& value);
    BigInt(const BigInt& other) noexcept : _state(other._state) { ++_state->references; }
    // A moved-from handle still shares the number (a handle is never empty).
    BigInt(BigInt&& other) noexcept : BigInt(other) {}
    BigInt& operator=(const BigInt& other) noexcept {
        ++other._state->references;
        Release();
        _state = other._state;
        return *this;
    }
    BigInt& operator=(BigInt&& other) noexcept { return *this = other; }
    ~BigInt() { Release(); }

    // A new, unshared number with the same value.
    BigInt Clone() const { return BigInt(Value()); }
    // Copies other's value into this number (every handle sharing it sees the change),
    // without allocating a new number.
    BigInt& Set(const BigInt& other) {
        Mutable() = other.Value();
        return *this;
    }
    // Whether two handles share one number.
    bool SameObject(const BigInt& other) const noexcept { return _state == other._state; }

    const mpz_class& Value() const noexcept { return _state->value; }
    explicit operator const mpz_class&() const noexcept { return Value(); }

    // In-place operations on this number (the operators below use these).
    BigInt& operator+=(const BigInt& right) {
        mpz_add(Mutable().get_mpz_t(), Value().get_mpz_t(), right.Value().get_mpz_t());
        return *this;
    }
    BigInt& operator-=(const BigInt& right) {
        mpz_sub(Mutable().get_mpz_t(), Value().get_mpz_t(), right.Value().get_mpz_t());
        return *this;
    }
    BigInt& operator*=(const BigInt& right) {
        mpz_mul(Mutable().get_mpz_t(), Value().get_mpz_t(), right.Value().get_mpz_t());
        return *this;
    }
    BigInt& operator/=(const BigInt& right);
    template <BigIntOperand T>
    BigInt& operator+=(T right) {
        return AddSigned(right, false);
    }
    template <BigIntOperand T>
    BigInt& operator-=(T right) {
        return AddSigned(right, true);
    }
    template <BigIntOperand T>
    BigInt& operator*=(T right);
    template <BigIntOperand T>
    BigInt& operator/=(T right);

    // me.value = me.value ^ exponent; returns me.
    static BigInt Pow(const BigInt& me, int exponent);

    // -1, 0 or 1.
    int CompareTo(const BigInt& other) const noexcept;
    bool Equals(const BigInt& other) const noexcept { return CompareTo(other) == 0; }
    bool Equals(const BigInt* other) const noexcept { return other != nullptr && Equals(*other); }
    template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, BigInt> &&
             !std::is_pointer_v<std::remove_cvref_t<T>>) bool Equals(const T&) const noexcept {
        return false;
    }
    // Equal values hash equally.
    std::size_t Hash() const noexcept;
    std::int32_t GetHashCode() const noexcept;

    float ToFloat() const noexcept;
    double Log10() const noexcept;
    bool IsNegative() const noexcept { return sgn(Value()) < 0; }

    // Plain decimal digits with a leading '-' for negatives.
    std::string ToString() const;
    // The integer's own formatting with a number pattern, in the current culture.
    std::string ToString(std::string_view pattern) const;
    std::string ToString(std::string_view pattern, const Platform::Culture& culture) const;
    // Compact form: "999", "-5,000", "1.00K", "1.99K", "1.23M", ".INF" from 10^309.
    std::string ToFormattedString() const;
    // Letter notation (see `Exponent::To_aa_Notation`); either argument may be absent.
    std::string GetSimpleExponent(std::optional<std::string_view> format,
                                  const Platform::Culture* culture) const;
    // Integer part of log10 plus one; 0 gives 1; a negative value counts its magnitude.
    int DigitCount() const noexcept;

    // Decimal integer text, optional surrounding white space and a leading sign.
    static BigInt Parse(std::string_view text);
    static std::optional<BigInt> TryParse(std::string_view text);

    // XML form: the element's text content is the plain decimal text; there is no schema.
    static constexpr std::nullptr_t GetSchema() noexcept { return nullptr; }
    std::string WriteXml() const { return ToString(); }
    void ReadXml(std::string_view elementText);

    // The stored form for the engine's serialiser ("saveString"): the decimal text, written by
    // `OnBeforeSerialize` and read by `OnAfterDeserialize` (which throws when it is not a
    // decimal integer, including a text that was never written). Part of the shared number.
    const std::string& SaveString() const noexcept { return _state->saveString; }
    void SetSaveString(std::string text) { _state->saveString = std::move(text); }
    void OnBeforeSerialize() { _state->saveString = ToString(); }
    void OnAfterDeserialize();
    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("saveString", _state->saveString);
    }

    friend bool operator==(const BigInt& a, const BigInt& b) noexcept { return a.CompareTo(b) == 0; }
    friend std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) noexcept {
        return a.CompareTo(b) <=> 0;
    }
    template <BigIntOperand T>
    friend bool operator==(const BigInt& a, T b) noexcept {
        return a.CompareWith(b) == 0;
    }
    template <BigIntOperand T>
    friend std::strong_ordering operator<=>(const BigInt& a, T b) noexcept {
        return a.CompareWith(b) <=> 0;
    }

private:
    struct State {
        mpz_class value;
        std::string saveString;
        std::uint32_t references = 1;
    };

    void Release() noexcept {
        if (--_state->references == 0) Destroy(_state);
    }
    static void Destroy(State* state) noexcept;
    template <BigIntOperand T>
    void Assign(T value);
    template <BigIntOperand T>
    BigInt& AddSigned(T right, bool subtract);
    template <BigIntOperand T>
    int CompareWith(T value) const noexcept;
    mpz_class& Mutable() noexcept { return _state->value; }
    static void ThrowDivideByZero();

    State* _state;
};

// The in-place operators: the left operand's number is changed, and the result is a handle
// to that same number.
inline BigInt operator+(const BigInt& left, const BigInt& right) {
    BigInt result = left;
    result += right;
    return result;
}
inline BigInt operator-(const BigInt& left, const BigInt& right) {
    BigInt result = left;
    result -= right;
    return result;
}
inline BigInt operator*(const BigInt& left, const BigInt& right) {
    BigInt result = left;
    result *= right;
    return result;
}
inline BigInt operator/(const BigInt& left, const BigInt& right) {
    BigInt result = left;
    result /= right;
    return result;
}
template <BigIntOperand T>
BigInt operator+(const BigInt& left, T right) {
    BigInt result = left;
    result += right;
    return result;
}
template <BigIntOperand T>
BigInt operator-(const BigInt& left, T right) {
    BigInt result = left;
    result -= right;
    return result;
}
template <BigIntOperand T>
BigInt operator*(const BigInt& left, T right) {
    BigInt result = left;
    result *= right;
    return result;
}
template <BigIntOperand T>
BigInt operator/(const BigInt& left, T right) {
    BigInt result = left;
    result /= right;
    return result;
}

// Lets `Platform::FormatWith` and friends take a BigInt as an exact integer argument.
Platform::FormatArg FormatArgOf(const BigInt& value);

// ---- templates ---------------------------------------------------------------------------

namespace BigIntDetail {
// GMP's one-limb calls take an unsigned long, which holds 64 bits on the desktop but 32 in
// WebAssembly; operands wider than it go through a temporary number there.
template <BigIntOperand T>
inline constexpr bool FITS_LONG = sizeof(T) <= sizeof(unsigned long);

template <BigIntOperand T>
constexpr unsigned long Magnitude(T value) noexcept {
    if constexpr (std::is_signed_v<T>) {
        return value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    } else {
        return static_cast<unsigned long>(value);
    }
}
template <BigIntOperand T>
constexpr bool Negative(T value) noexcept {
    if constexpr (std::is_signed_v<T>)
        return value < 0;
    else
        return false;
}
// The value of an operand that does not fit an unsigned long, as a GMP number.
class WideOperand {
public:
    template <BigIntOperand T>
    explicit WideOperand(T value) {
        const std::uint64_t magnitude =
            Negative(value) ? 0ULL - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        mpz_init(_number);
        mpz_import(_number, 1, 1, sizeof magnitude, 0, 0, &magnitude);
        if (Negative(value)) mpz_neg(_number, _number);
    }
    ~WideOperand() { mpz_clear(_number); }
    WideOperand(const WideOperand&) = delete;
    WideOperand& operator=(const WideOperand&) = delete;
    mpz_srcptr get() const { return _number; }

private:
    mpz_t _number;
};
}  // namespace BigIntDetail

template <BigIntOperand T>
void BigInt::Assign(T value) {
    if constexpr (!BigIntDetail::FITS_LONG<T>) {
        mpz_set(Mutable().get_mpz_t(), BigIntDetail::WideOperand(value).get());
        return;
    } else {
        mpz_set_ui(Mutable().get_mpz_t(), BigIntDetail::Magnitude(value));
        if (BigIntDetail::Negative(value)) mpz_neg(Mutable().get_mpz_t(), Mutable().get_mpz_t());
    }
}

template <BigIntOperand T>
BigInt& BigInt::AddSigned(T right, bool subtract) {
    mpz_ptr v = Mutable().get_mpz_t();
    if constexpr (!BigIntDetail::FITS_LONG<T>) {
        const BigIntDetail::WideOperand wide(right);
        if (subtract)
            mpz_sub(v, v, wide.get());
        else
            mpz_add(v, v, wide.get());
    } else {
        if (BigIntDetail::Negative(right) != subtract)
            mpz_sub_ui(v, v, BigIntDetail::Magnitude(right));
        else
            mpz_add_ui(v, v, BigIntDetail::Magnitude(right));
    }
    return *this;
}

template <BigIntOperand T>
BigInt& BigInt::operator*=(T right) {
    mpz_ptr v = Mutable().get_mpz_t();
    if constexpr (!BigIntDetail::FITS_LONG<T>)
        mpz_mul(v, v, BigIntDetail::WideOperand(right).get());
    else if constexpr (std::is_signed_v<T>)
        mpz_mul_si(v, v, static_cast<long>(right));
    else
        mpz_mul_ui(v, v, static_cast<unsigned long>(right));
    return *this;
}

template <BigIntOperand T>
BigInt& BigInt::operator/=(T right) {
    if (right == 0) ThrowDivideByZero();
    mpz_ptr v = Mutable().get_mpz_t();
    if constexpr (!BigIntDetail::FITS_LONG<T>) {
        mpz_tdiv_q(v, v, BigIntDetail::WideOperand(right).get());
    } else {
        mpz_tdiv_q_ui(v, v, BigIntDetail::Magnitude(right));
        if (BigIntDetail::Negative(right)) mpz_neg(v, v);
    }
    return *this;
}

template <BigIntOperand T>
int BigInt::CompareWith(T value) const noexcept {
    int c = 0;
    if constexpr (!BigIntDetail::FITS_LONG<T>)
        c = mpz_cmp(Value().get_mpz_t(), BigIntDetail::WideOperand(value).get());
    else if constexpr (std::is_signed_v<T>)
        c = mpz_cmp_si(Value().get_mpz_t(), static_cast<long>(value));
    else
        c = mpz_cmp_ui(Value().get_mpz_t(), static_cast<unsigned long>(value));
    return (c > 0) - (c < 0);
}

}  // namespace Fennowcraft

template <>
struct std::hash<Fennowcraft::BigInt> {
    std::size_t operator()(const Fennowcraft::BigInt& value) const noexcept { return value.Hash(); }
};
