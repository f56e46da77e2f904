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
    FormatArg(bool value) noexcept : _kind(Kind::Text), _text(value ? "True" : "False") {}
    FormatArg(char value) noexcept : _kind(Kind::Char), _char(value) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
    noexcept : _kind(Kind::Int), _int(static_cast<std::int64_t>(value)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
    noexcept : _kind(Kind::UInt), _uint(static_cast<std::uint64_t>(value)) {}
    FormatArg(float value) noexcept : _kind(Kind::Float), _float(value) {}
    FormatArg(double value) noexcept : _kind(Kind::Double), _double(value) {}
    FormatArg(std::string_view text) noexcept : _kind(Kind::Text), _text(text) {}
    FormatArg(const std::string& text) noexcept : _kind(Kind::Text), _text(text) {}
    // A null C string is a null argument (empty text), not a crash.
    FormatArg(const char* text) noexcept
        : _kind(text ? Kind::Text : Kind::Null), _text(text ? std::string_view(text) : std::string_view()) {}

    // An exact integer of any size from its decimal text: optional '-', then digits. The
    // digits are copied. Anything else is rejected with `FormatArgumentError`.
    static FormatArg BigInteger(std::string decimalDigits);

    Kind GetKind() const noexcept { return _kind; }
    bool IsNumber() const noexcept { return _kind >= Kind::Int; }

    std::int64_t AsInt() const noexcept { return _int; }
    std::uint64_t AsUInt() const noexcept { return _uint; }
    float AsFloat() const noexcept { return _float; }
    double AsDouble() const noexcept { return _double; }
    // Text, or the digits of a big integer; a view of one character for `Char`.
    std::string_view AsText() const noexcept;

private:
    Kind _kind = Kind::Null;
    // The value's members are the class's own, though the check counts an anonymous union's as public.
    // NOLINTBEGIN(readability-identifier-naming)
    union {
        std::int64_t _int = 0;
        std::uint64_t _uint;
        float _float;
        double _double;
        char _char;
    };
    // NOLINTEND(readability-identifier-naming)
    std::string_view _text;
    std::string _owned;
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
