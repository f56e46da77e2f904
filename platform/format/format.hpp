#pragma once
// Text formatting for the whole system: composite formats and number patterns.
//
// Composite formats: literal text with placeholders {index}, {index,width}, {index:pattern}
// and {index,width:pattern}; "{{" and "}}" are literal braces. A positive width right-aligns
// the argument's text in at least that many characters, a negative width left-aligns it. A
// pattern formats a numeric argument and has no effect on a text argument; inside a pattern
// "{{" and "}}" are literal braces as well, and the first single '}' closes the placeholder, so
// "{0:a}}}}b}" has the pattern "a}}b". Blanks are allowed after the index and around the width.
// Indexes go up to 999,999. Widths are honoured up to a memory cap: the blanks all placeholders
// of one format add stay within 16,777,216 characters (more is a `FormatError`).
//
// Number patterns (`ToString`, `AppendNumber` and placeholders):
//  - standard: N, F, E, G, D, P, R, X with an optional precision 0..999 (N0, F2, E4; N/F/P
//    default to 2 decimals, E to 6, G to the value's own precision, D to no padding),
//    case-insensitive letter, "e" (and "g", "r") giving a lower-case exponent letter. G with a
//    precision above 7 (float) or 15 (double) works from the 9 or 17 digits that identify the
//    value. R is G with 15 digits (7 for a float) when they read back as the same value, else
//    17 (9); integers print all their digits. X applies to integers given as `BigInteger` only:
//    the shortest two's complement in hexadecimal (-1 is F, 255 is 0FF, "x" lower case), the
//    precision padding with the sign's digit. P puts the culture's percent spacing ("50.00 %" in
//    the invariant culture and en-US) before the symbol;
//  - anything else is a custom pattern: 0 and # digit placeholders, '.' decimal point, ','
//    grouping (between digit placeholders) or scaling by 1000 (right before the point or the
//    end), '%' (times 100, the culture's percent symbol), E0/E+0/E-0 exponents, quoted 'text'
//    or "text", \c escapes, ';' sections for positive;negative;zero, other characters literal.
// Rounding is half away from zero on the decimal digits; a float is first taken to 7 significant
// digits and a double to 15. Integers format exactly.
//
// Errors: a malformed format or pattern, or a placeholder past the end of the arguments, throws
// `FormatError`; an absent format or argument list (the nullable overloads) throws
// `FormatArgumentError`. Formatting never reads outside its inputs.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/format/culture.hpp"
#include "platform/format/format_arg.hpp"

namespace Platform {

// A malformed composite format or number pattern, or a placeholder index past the arguments.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A required input (the format, the argument list) is absent, or an argument is unusable.
class FormatArgumentError : public std::invalid_argument {
public:
    FormatArgumentError(std::string parameterName, const std::string& message)
        : std::invalid_argument(message), _parameter(std::move(parameterName)) {}
    const std::string& ParameterName() const noexcept { return _parameter; }

private:
    std::string _parameter;
};

// Appends the formatted text to `out` (which callers may reuse to avoid allocations). The
// format and text arguments must not view `out` itself.
void FormatTo(std::string& out, const Culture& culture, std::string_view format,
              std::span<const FormatArg> args);

std::string Format(std::string_view format, std::span<const FormatArg> args);
std::string Format(const Culture& culture, std::string_view format, std::span<const FormatArg> args);

// For callers whose format or argument list may be absent: absence throws
// `FormatArgumentError` (parameter "format" or "args"); a null culture means `Current`.
std::string FormatNullable(const Culture* culture, std::optional<std::string_view> format,
                           std::optional<std::span<const FormatArg>> args);

template <class... A>
std::string FormatWith(const Culture& culture, std::string_view format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return Format(culture, format, std::span<const FormatArg>());
    } else {
        const FormatArg list[] = {MakeFormatArg(args)...};
        return Format(culture, format, std::span<const FormatArg>(list));
    }
}

// Formats in the current culture.
template <class... A>
std::string FormatWith(std::string_view format, const A&... args) {
    return FormatWith(Culture::Current(), format, args...);
}

// One value with a number pattern (empty pattern: general form). Text values are returned
// unchanged; null gives empty text.
void AppendNumber(std::string& out, const FormatArg& value, std::string_view pattern, const Culture& culture);
std::string ToString(const FormatArg& value, std::string_view pattern, const Culture& culture);
std::string ToString(const FormatArg& value, std::string_view pattern = {});

// Nearest integer with exact halves going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// as used by conversions outside patterns.
inline double RoundHalfToEven(double value) noexcept {
    // nearbyint honours the current rounding mode, which the engine never changes from
    // round-to-nearest-even; do it explicitly so a changed mode cannot leak in.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

// `RoundHalfToEven` to an int, saturating at the int range (NaN gives 0).
inline int RoundHalfToEvenInt(double value) noexcept {
    if (std::isnan(value)) return 0;
    const double r = RoundHalfToEven(value);
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

}  // namespace Platform
