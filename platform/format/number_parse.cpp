/*
 * Turns text into numbers by reducing it to a form that std::from_chars can read. Floating-point
 * input goes through Canonical, which strips white space, group separators and plus signs and
 * writes '-', '.' and 'e' in place of the culture's spelling. ParseFloating then converts that
 * copy and settles out-of-range results. Integers skip the copy and the culture: they are trimmed
 * and converted in place.
 */
#include "platform/format/number_parse.hpp"

#include <array>
#include <charconv>
#include <limits>
#include <string>

namespace Platform {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool Consume(std::string_view& text, std::string_view prefix) {
    // An empty prefix must count as no match: it would otherwise succeed without shortening the
    // text, and the group separator loop in Canonical would never end.
    if (prefix.empty() || text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Rewrites a culture's number into the C locale form from_chars reads: "-1234.5e+3".
bool Canonical(std::string_view text, const Culture& culture, std::string& out) {
    text = Trim(text);
    if (Consume(text, culture.NegativeSign()) || Consume(text, "-"))
        out.push_back('-');
    else
        Consume(text, "+");
    bool digits = false;
    while (!text.empty()) {
        if (IsDigit(text.front())) {
            out.push_back(text.front());
            text.remove_prefix(1);
            // Separators are dropped wherever they follow a digit, without checking group sizes:
            // with ',' as separator, "1,23,4" becomes "1234". One before the first digit ends the
            // loop instead.
            digits = true;
        } else if (digits && Consume(text, culture.GroupSeparator())) {
        } else {
            break;
        }
    }
    if (Consume(text, culture.DecimalSeparator())) {
        out.push_back('.');
        while (!text.empty() && IsDigit(text.front())) {
            out.push_back(text.front());
            text.remove_prefix(1);
            digits = true;
        }
    }
    // Digits on either side of the decimal separator are enough, so ".5" and "5." pass where '.'
    // is that separator, but "." alone fails.
    if (!digits) return false;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        out.push_back('e');
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            // Only a minus is copied, so "E+007" becomes "e007".
            if (text.front() == '-') out.push_back('-');
            text.remove_prefix(1);
        }
        bool exponentDigits = false;
        while (!text.empty() && IsDigit(text.front())) {
            out.push_back(text.front());
            text.remove_prefix(1);
            exponentDigits = true;
        }
        if (!exponentDigits) return false;
    }
    return text.empty();
}

template <class T>
std::optional<T> ParseFloating(std::string_view text, const Culture& culture) {
    std::string canonical;
    // Canonical appends at most one character per character consumed, so this capacity suffices.
    canonical.reserve(text.size());
    if (!Canonical(text, culture, canonical)) return std::nullopt;
    T value{};
    const char* end = canonical.data() + canonical.size();
    const auto result = std::from_chars(canonical.data(), end, value);
    // Out-of-range magnitudes report result_out_of_range; the written form is still a number,
    // so overflow becomes an infinity and underflow a zero, as a float conversion would give.
    if (result.ec == std::errc::result_out_of_range) {
        // Canonical succeeds only after writing a digit, so index 0 exists.
        const bool negative = canonical[0] == '-';
        const auto e = canonical.find('e');
        const bool tiny = e != std::string::npos && canonical[e + 1] == '-';
        const T magnitude = tiny ? T(0) : std::numeric_limits<T>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text, const Culture& culture) {
    return ParseFloating<float>(text, culture);
}

std::optional<double> ParseDouble(std::string_view text, const Culture& culture) {
    return ParseFloating<double>(text, culture);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would be read as -5, since from_chars accepts the minus itself.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12x" is caught by the pointer
    // comparison and 2147483648 by the error code.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace Platform
