/*
 * Builds to_chars and from_chars for float and double on top of snprintf, strtof and strtod. Calls
 * without a precision go to Shortest, which tries growing digit counts until the text reads back
 * as the same value; calls with one go to Precise, and both write their result through Copy.
 * from_chars goes to Parse, which works on a terminated copy of the input. Floats travel as
 * doubles, with a flag where rounding to float matters.
 */
#pragma once
// The browser build's C++ library has <charconv> without its floating-point half. This header
// (through libcxx_gaps.hpp, included first in every C++ unit of that build) supplies those
// overloads with the standard's results: shortest round-trip text, or a given precision, in the C locale, and
// parsing without leading blanks or '+'. Desktop builds never include it.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

namespace zh_web_charconv {

// Writes the whole text or nothing, and adds no terminating zero. On success the returned pointer
// is one past the last character written; if the text does not fit, it is the end of the buffer.
inline to_chars_result Copy(char* first, char* last, const char* text, size_t length) {
    if (static_cast<size_t>(last - first) < length) return {last, errc::value_too_large};
    memcpy(first, text, length);
    return {first + length, errc()};
}

// A float must be compared as a float: 0.1f widened to double is about 0.100000001490116, yet
// "1e-01" already reads back as the same float, so one digit is enough.
inline bool RoundTrips(const char* text, double value, bool single) {
    return single ? strtof(text, nullptr) == static_cast<float>(value) : strtod(text, nullptr) == value;
}

// The fewest significant digits that read back as `value`, in "%.*e" form.
inline int ShortestScientific(char* out, size_t size, double value, bool single) {
    // 9 significant digits identify any float and 17 any double, so even when the loop runs to its
    // end the last text reads back exactly.
    const int most = single ? 9 : 17;
    int length = 0;
    for (int digits = 1; digits <= most; ++digits) {
        // The precision of %e counts the digits after the point, and one more stands before it,
        // hence the minus one.
        length = snprintf(out, size, "%.*e", digits - 1, value);
        if (RoundTrips(out, value, single)) break;
    }
    return length;
}

// "d.ddde+XX" → its digits and exponent, written back as fixed notation (no exponent).
inline string FixedFromScientific(const char* scientific) {
    string digits;
    const char* p = scientific;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p != '.') digits += *p;
    }
    const int exponent = *p == 'e' ? atoi(p + 1) : 0;
    string out = negative ? "-" : "";
    // Examples: "1.5e-07" has digits 15 and point -6, giving "0.00000015"; "1.25e+01" has point 2,
    // giving "12.5"; "1.5e+03" has point 4, giving "1500".
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    }
    return out;
}

inline to_chars_result NonFinite(char* first, char* last, double value) {
    // The sign of a NaN needs signbit, because a comparison with NaN is false.
    if (isnan(value)) return signbit(value) ? Copy(first, last, "-nan", 4) : Copy(first, last, "nan", 3);
    return value < 0 ? Copy(first, last, "-inf", 4) : Copy(first, last, "inf", 3);
}

// Format 1 asks for fixed notation, 2 for scientific, and 0 takes whichever text is shorter.
inline to_chars_result Shortest(char* first, char* last, double value, bool single, int format) {
    if (!isfinite(value)) return NonFinite(first, last, value);
    // The longest text here is a sign, 17 digits, a point and a four-character exponent with its
    // 'e', well within 64.
    char scientific[64];
    ShortestScientific(scientific, sizeof scientific, value, single);
    const string fixed = FixedFromScientific(scientific);
    // The plain scientific text, trimmed as to_chars writes it: "1e+10", "1.5e-07".
    if (format == 1) return Copy(first, last, fixed.data(), fixed.size());
    // A tie goes to fixed notation: 10000 is five characters either way and stays "10000", while
    // 100000 becomes "1e+05".
    if (format == 2 || static_cast<size_t>(strlen(scientific)) < fixed.size()) {
        return Copy(first, last, scientific, strlen(scientific));
    }
    return Copy(first, last, fixed.data(), fixed.size());
}

inline to_chars_result Precise(char* first, char* last, double value, chars_format format, int precision) {
    if (!isfinite(value)) return NonFinite(first, last, value);
    // A negative precision means 6, the default that printf uses as well.
    if (precision < 0) precision = 6;
    // One literal format per case, so the compiler checks each.
    const auto print = [&](char* out, size_t size) {
        switch (format) {
            case chars_format::scientific:
                return snprintf(out, size, "%.*e", precision, value);
            case chars_format::fixed:
                return snprintf(out, size, "%.*f", precision, value);
            case chars_format::hex:
                return snprintf(out, size, "%.*a", precision, value);
            default:
                return snprintf(out, size, "%.*g", precision, value);
        }
    };
    // The first call only measures. The second writes into a string with one extra place for the
    // terminating zero, which is left out of the copied size.
    const int length = print(nullptr, 0);
    string text(static_cast<size_t>(length) + 1, '\0');
    print(text.data(), text.size());
    const char* body = text.c_str();
    size_t size = static_cast<size_t>(length);
    if (format == chars_format::hex && size > 2) {  // to_chars writes hex without "0x"
        // With a minus sign the prefix starts one character later: "-0x1.8p+1" loses three
        // characters and gets its sign back, giving "-1.8p+1".
        const bool negative = body[0] == '-';
        string trimmed = negative ? "-" : "";
        trimmed += body + (negative ? 3 : 2);
        return Copy(first, last, trimmed.data(), trimmed.size());
    }
    return Copy(first, last, body, size);
}

// On failure the value is left untouched. The returned pointer is the start when nothing could be
// read, and otherwise the place in the caller's text where the number ends.
inline from_chars_result Parse(const char* first, const char* last, double& value, bool single,
                               chars_format format) {
    // strtod would skip leading blanks and accept a '+', so both are turned away before it runs.
    if (first == last || *first == '+' || isspace(static_cast<unsigned char>(*first))) {
        return {first, errc::invalid_argument};
    }
    // The input range need not end in a zero, which strtof and strtod rely on to stop.
    string text(first, last);
    // strtod would also read hexadecimal, which only chars_format::hex means here.
    const char* start = text.c_str();
    const char* digits = start + (*start == '-' ? 1 : 0);
    if (format != chars_format::hex && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // For "0x1F" only "0" is left, so one character counts as read and the result points at
        // the 'x'.
        text.resize(static_cast<size_t>(digits - start) + 1);  // "0x..." reads as the number 0
        start = text.c_str();
    }
    if (format == chars_format::hex) {
        // strtod reads hexadecimal only after a prefix, which has to follow the sign: "-1.8p1"
        // becomes "-0x1.8p1". The insertion may move the string's storage, so the start is fetched
        // again.
        text.insert(static_cast<size_t>(digits - start), "0x");
        start = text.c_str();
    }
    char* end = nullptr;
    // A successful call does not clear errno, so an old ERANGE would pass for an overflow of this
    // number.
    errno = 0;
    // strtof rounds the text once, straight to float, and checks the range of float; going through
    // strtod would round twice.
    const double parsed = single ? static_cast<double>(strtof(start, &end)) : strtod(start, &end);
    if (end == start) return {first, errc::invalid_argument};
    size_t used = static_cast<size_t>(end - start);
    if (format == chars_format::hex) used -= 2;
    if (errno == ERANGE) return {first + used, errc::result_out_of_range};
    value = parsed;
    return {first + used, errc()};
}

}  // namespace zh_web_charconv

inline to_chars_result to_chars(char* first, char* last, double value) {
    return zh_web_charconv::Shortest(first, last, value, false, 0);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return zh_web_charconv::Shortest(first, last, static_cast<double>(value), true, 0);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return zh_web_charconv::Shortest(first, last, value, false,
                                     format == chars_format::fixed        ? 1
                                     : format == chars_format::scientific ? 2
                                                                          : 0);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return zh_web_charconv::Shortest(first, last, static_cast<double>(value), true,
                                     format == chars_format::fixed        ? 1
                                     : format == chars_format::scientific ? 2
                                                                          : 0);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return zh_web_charconv::Precise(first, last, value, format, precision);
}
// Widening a float to double is exact, so Precise needs no flag to print its digits.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    return zh_web_charconv::Precise(first, last, static_cast<double>(value), format, precision);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return zh_web_charconv::Parse(first, last, value, false, format);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    double wide = 0.0;
    const from_chars_result result = zh_web_charconv::Parse(first, last, wide, true, format);
    // The double already holds a float's value, so narrowing loses nothing; on an error the
    // caller's variable stays as it was.
    if (result.ec == errc()) value = static_cast<float>(wide);
    return result;
}

}  // namespace std
