#pragma once
// One argument of a composite format or a number to format on its own.
//
// A `FormatArg` remembers what kind of value it holds, because the kind decides the text:
// a 32-bit float is taken to 7 significant digits before a pattern rounds it, a double to 15,
// integers (and arbitrary-precision integers, passed as their decimal digits) stay exact.
// Text arguments are held by view: the caller keeps the characters alive for the call, which
// the argument lists of `Format` and `FormatWith` do naturally. A default (null) argument
// prints as empty text, like an absent object.
//
// Other types join in by a `FormatArgOf(const T&)` function found by argument-dependent
// lookup (the big-number types of the framework provide one).

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Platform {

class FormatArg {
public:
    enum class Kind : std::uint8_t { Null, Text, Char, Int, UInt, Float, Double, BigInteger };

    FormatArg() noexcept = default;
    FormatArg(std::nullptr_t) noexcept {}
    // "True" / "False", as text: number patterns do not apply.
    FormatArg(bool value) noexcept : kind_(Kind::Text), text_(value ? "True" : "False") {}
    FormatArg(char value) noexcept : kind_(Kind::Char), char_(value) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
    noexcept : kind_(Kind::Int), int_(static_cast<std::int64_t>(value)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
    noexcept : kind_(Kind::UInt), uint_(static_cast<std::uint64_t>(value)) {}
    FormatArg(float value) noexcept : kind_(Kind::Float), float_(value) {}
    FormatArg(double value) noexcept : kind_(Kind::Double), double_(value) {}
    FormatArg(std::string_view text) noexcept : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) noexcept : kind_(Kind::Text), text_(text) {}
    // A null C string is a null argument (empty text), not a crash.
    FormatArg(const char* text) noexcept
        : kind_(text ? Kind::Text : Kind::Null), text_(text ? std::string_view(text) : std::string_view()) {}

    // An exact integer of any size from its decimal text: optional '-', then digits. The
    // digits are copied. Anything else is rejected with `FormatArgumentError`.
    static FormatArg BigInteger(std::string decimalDigits);

    Kind GetKind() const noexcept { return kind_; }
    bool IsNumber() const noexcept { return kind_ >= Kind::Int; }

    std::int64_t AsInt() const noexcept { return int_; }
    std::uint64_t AsUInt() const noexcept { return uint_; }
    float AsFloat() const noexcept { return float_; }
    double AsDouble() const noexcept { return double_; }
    // Text, or the digits of a big integer; a view of one character for `Char`.
    std::string_view AsText() const noexcept;

private:
    Kind kind_ = Kind::Null;
    union {
        std::int64_t int_ = 0;
        std::uint64_t uint_;
        float float_;
        double double_;
        char char_;
    };
    std::string_view text_;
    std::string owned_;
};

// Converts any supported value to its argument: the constructors above, else an ADL
// `FormatArgOf`.
template <class T>
FormatArg MakeFormatArg(const T& value) {
    if constexpr (std::is_constructible_v<FormatArg, const T&>) {
        return FormatArg(value);
    } else {
        return FormatArgOf(value);
    }
}

}  // namespace Platform
