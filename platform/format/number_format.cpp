// The number engine behind every pattern: a value is first turned into decimal digits (a float
// to 7 significant digits, a double to 15, integers exactly), then a standard or custom
// pattern rounds those digits half away from zero and lays them out.

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/format/format.hpp"

namespace Platform {

namespace {

// value = 0.d[0] d[1] ... d[count-1] x 10^scale; count == 0 is zero. Never copied: `digits`
// may point into the object itself.
class DecimalNumber {
public:
    DecimalNumber(const DecimalNumber&) = delete;
    DecimalNumber& operator=(const DecimalNumber&) = delete;

    // `floatingDigits` overrides how many significant digits a float (7) or a double (15) is
    // taken to; integers ignore it.
    explicit DecimalNumber(const FormatArg& arg, int floatingDigits = 0) : _kind(arg.GetKind()) {
        switch (arg.GetKind()) {
            case FormatArg::Kind::Int: {
                const std::int64_t v = arg.AsInt();
                _negative = v < 0;
                // Negating after the cast to unsigned also works for the lowest 64-bit value,
                // whose magnitude does not fit a signed integer.
                LoadInteger(_negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
                break;
            }
            case FormatArg::Kind::UInt:
                LoadInteger(arg.AsUInt());
                break;
            case FormatArg::Kind::Double:
                LoadFloating(arg.AsDouble(), floatingDigits > 0 ? floatingDigits : 15);
                break;
            case FormatArg::Kind::Float:
                LoadFloating(static_cast<double>(arg.AsFloat()), floatingDigits > 0 ? floatingDigits : 7,
                             arg.AsFloat());
                break;
            case FormatArg::Kind::BigInteger:
                LoadBig(arg.AsText());
                break;
            // Null and text kinds would stay zero here, but `AppendNumber` returns before building
            // a number from them.
            default:
                break;
        }
    }

    bool Negative() const noexcept { return _negative; }
    // Also true for NaN and infinity, which load no digits, so callers test those two first.
    bool IsZero() const noexcept { return _count == 0; }
    bool IsNaN() const noexcept { return _nan; }
    bool IsInfinity() const noexcept { return _infinity; }
    bool IsInteger() const noexcept {
        return _kind == FormatArg::Kind::Int || _kind == FormatArg::Kind::UInt ||
               _kind == FormatArg::Kind::BigInteger;
    }
    FormatArg::Kind Kind() const noexcept { return _kind; }
    // The number of digits before the decimal point; zero or less means the value is below 1.
    // 123.45 has digits 12345 and scale 3, while 0.0012 has digits 12 and scale -2.
    int Scale() const noexcept { return _scale; }
    int Count() const noexcept { return _count; }
    // Digit at index i of the significant digits, '0' outside them.
    char DigitAt(long long i) const noexcept { return (i < 0 || i >= _count) ? '0' : _digits[i]; }

    // Multiplies by a power of ten without touching the digits, so nothing is lost. Zero keeps
    // scale 0.
    void Shift(int places) noexcept {
        if (_count > 0) _scale += places;
    }
    // Has no test for zero, so the caller must use it on non-zero numbers only.
    void SetScale(int scale) noexcept { _scale = scale; }

    // Whether keeping `keep` significant digits rounds the value to zero.
    bool RoundsToZero(long long keep) const noexcept {
        if (_count == 0) return true;
        if (keep < 0) return true;
        // The first digit is the first one dropped, so it alone decides. With two decimals, 0.004
        // has scale -2 and keeps 0 digits: '4' gives zero, whereas 0.005 would round up to 0.01.
        // This must agree with `Round`.
        if (keep == 0) return _digits[0] < '5';
        return false;
    }

    // Keeps `keep` significant digits, rounding half away from zero.
    void Round(long long keep) noexcept {
        if (keep >= _count) return;
        // The first digit lies beyond the rounding place, so the result is zero. `FormatCustom`
        // passes -1 to force that.
        if (keep < 0) {
            _count = 0;
            _scale = 0;
            return;
        }
        const int k = static_cast<int>(keep);
        // Read before any digit is overwritten. The first dropped digit alone decides, which is
        // rounding half away from zero, as the sign is held apart.
        const bool up = _digits[k] >= '5';
        _count = k;
        if (up) {
            // Carries through trailing nines, which turn into zeros and are cut off by `_count`.
            // 1.296 to three digits becomes 13 with scale 1, so 1.30. When all kept digits are
            // nines, or none are kept, the value becomes a single 1 one place higher: 9.996 gives
            // digit 1 with scale 2, so 10.00.
            int i = k - 1;
            while (i >= 0 && _digits[i] == '9') --i;
            if (i < 0) {
                _digits[0] = '1';
                _count = 1;
                ++_scale;
            } else {
                ++_digits[i];
                _count = i + 1;
            }
        }
        Trim();
    }

private:
    // Keeps the rule that the last stored digit is never '0', on which the count of decimals in
    // "G" and in custom patterns depends. The scale is measured from the front, so dropping digits
    // at the end leaves it right.
    void Trim() noexcept {
        while (_count > 0 && _digits[_count - 1] == '0') --_count;
        if (_count == 0) _scale = 0;
    }

    void LoadInteger(std::uint64_t magnitude) noexcept {
        if (magnitude == 0) return;
        const auto result = std::to_chars(_inline.data(), _inline.data() + _inline.size(), magnitude);
        _count = static_cast<int>(result.ptr - _inline.data());
        // Set before trimming, so 1200 is stored as digits 12 with scale 4.
        _scale = _count;
        Trim();
    }

    void LoadFloating(double value, int significant, float single = 0.0f) noexcept {
        if (std::isnan(value)) {
            _nan = true;
            return;
        }
        // Negative zero is treated as plain zero and gets no sign.
        _negative = std::signbit(value) && value != 0.0;
        if (std::isinf(value)) {
            _infinity = true;
            return;
        }
        if (value == 0.0) return;
        std::array<char, 40> text{};
        // The precision counts the digits after the first one, hence `significant - 1`. `to_chars`
        // does the rounding to that many digits.
        const auto result = _kind == FormatArg::Kind::Float
                                ? std::to_chars(text.data(), text.data() + text.size(), std::fabs(single),
                                                std::chars_format::scientific, significant - 1)
                                : std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                                std::chars_format::scientific, significant - 1);
        // "d.ddddde+XX" (or "de+XX" when there is one digit)
        const char* p = text.data();
        const char* end = result.ptr;
        _count = 0;
        while (p < end && *p != 'e') {
            if (*p != '.') _inline[static_cast<std::size_t>(_count++)] = *p;
            ++p;
        }
        int exponent = 0;
        if (p < end) {
            ++p;
            const bool minus = p < end && *p == '-';
            // The sign is stepped over by hand because `from_chars` does not accept a leading '+'.
            if (p < end && (*p == '+' || *p == '-')) ++p;
            std::from_chars(p, end, exponent);
            if (minus) exponent = -exponent;
        }
        // Scientific text has one digit before the point and the stored form has none, so the
        // scale is one higher: 12.5 is written with exponent 1 and gets scale 2.
        _scale = exponent + 1;
        Trim();
    }

    // Leading zeros are skipped because the scale is taken from the number of digits left: "007"
    // must get scale 1, not 3.
    void LoadBig(std::string_view text) {
        std::size_t i = 0;
        if (i < text.size() && text[i] == '-') {
            _negative = true;
            ++i;
        }
        while (i < text.size() && text[i] == '0') ++i;
        const std::string_view significant = text.substr(i);
        if (significant.size() > _inline.size()) {
            _heap.assign(significant);
            // The digits now live in `_heap`. The pointer must be writable, since `Round` edits
            // digits in place.
            _digits = _heap.data();
        } else {
            std::memcpy(_inline.data(), significant.data(), significant.size());
        }
        _count = static_cast<int>(significant.size());
        _scale = _count;
        Trim();
        // "-0" and "-000" count as plain zero.
        if (_count == 0) _negative = false;
    }

    FormatArg::Kind _kind;
    bool _negative = false;
    bool _nan = false;
    bool _infinity = false;
    int _scale = 0;
    int _count = 0;
    // Large enough for the 20 digits of a 64-bit integer and the 17 of a double. Only a long
    // `BigInteger` needs `_heap`.
    std::array<char, 40> _inline {};
    std::string _heap;
    char* _digits = _inline.data();
};

[[noreturn]] void Malformed(std::string_view pattern, const std::string& why) {
    throw FormatError("Malformed number pattern \"" + std::string(pattern) + "\": " + why + ".");
}

void AppendDigits(std::string& out, std::uint64_t value, int minDigits) {
    std::array<char, 24> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    const auto length = static_cast<int>(result.ptr - text.data());
    if (minDigits > length) out.append(static_cast<std::size_t>(minDigits - length), '0');
    out.append(text.data(), result.ptr);
}

// Integer digits of the (rounded) number, grouped when asked, "0" when there are none.
void AppendIntegerPart(std::string& out, const DecimalNumber& n, const Culture& culture, bool group) {
    // A value below 1 has a scale of zero or less and prints a single "0". For larger ones
    // `DigitAt` supplies the zeros that trimming removed, as in 1200.
    const int length = n.IsZero() ? 0 : n.Scale();
    if (length <= 0) {
        out.push_back('0');
        return;
    }
    for (int i = 0; i < length; ++i) {
        out.push_back(n.DigitAt(i));
        // A separator follows a digit when the number of digits still to come is a multiple of
        // three: 1234567 gets one after the 1, with six left, and one after the 4, with three
        // left.
        const int remaining = length - 1 - i;
        if (group && remaining > 0 && remaining % 3 == 0) out += culture.GroupSeparator();
    }
}

void AppendFractionPart(std::string& out, const DecimalNumber& n, const Culture& culture, int decimals) {
    if (decimals <= 0) return;
    out += culture.DecimalSeparator();
    // The fraction starts at digit index `Scale()`. A negative index reads as '0', which yields
    // the leading zeros: 0.05 has scale -1, so the digits are '0' and then '5'.
    const long long first = n.IsZero() ? 0 : n.Scale();
    for (int j = 0; j < decimals; ++j) out.push_back(n.IsZero() ? '0' : n.DigitAt(first + j));
}

void AppendExponent(std::string& out, char letter, int exponent, bool forcePlus, int minDigits) {
    out.push_back(letter);
    if (exponent < 0)
        out.push_back('-');
    else if (forcePlus)
        out.push_back('+');
    // Widened before negation so that the lowest `int` does not overflow.
    AppendDigits(out, static_cast<std::uint64_t>(exponent < 0 ? -static_cast<long long>(exponent) : exponent),
                 minDigits);
}

// Scientific digits: d[.ddd] with the given digits after the separator (or all remaining
// digits when `decimals` < 0).
void AppendMantissa(std::string& out, const DecimalNumber& n, const Culture& culture, int decimals) {
    out.push_back(n.IsZero() ? '0' : n.DigitAt(0));
    // With one significant digit this is 0, and the separator is left out as well.
    const int shown = decimals < 0 ? n.Count() - 1 : decimals;
    if (shown <= 0) return;
    out += culture.DecimalSeparator();
    for (int j = 1; j <= shown; ++j) out.push_back(n.DigitAt(j));
}

// Call this after rounding. A number that has become zero then loses its sign, so -0.001 with "F2"
// prints "0.00".
void AppendSign(std::string& out, const DecimalNumber& n, const Culture& culture) {
    if (n.Negative() && !n.IsZero()) out += culture.NegativeSign();
}

// Hexadecimal digits (upper case, no leading zeros, "0" for zero) of a decimal magnitude.
std::string HexOfDecimal(std::string_view decimal) {
    std::vector<std::uint32_t> limbs;  // base 2^32, least significant first
    for (std::size_t at = 0; at < decimal.size();) {
        // Nine digits at a time, because 10^9 is below 2^32: a limb times `scale` plus the carry
        // then always fits in 64 bits.
        const std::size_t take = std::min<std::size_t>(9, decimal.size() - at);
        std::uint64_t carry = 0;
        std::uint64_t scale = 1;
        for (std::size_t k = 0; k < take; ++k) {
            carry = carry * 10 + static_cast<std::uint64_t>(decimal[at + k] - '0');
            scale *= 10;
        }
        at += take;
        // Multiplies the number so far by `scale` and adds the new digits. For 4294967296 the
        // first chunk leaves the limb 429496729; the second has scale 10 and digit 6, which gives
        // 2^32, so that limb becomes 0 and a new limb 1 is added.
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t v = static_cast<std::uint64_t>(limb) * scale + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string hex;
    // Goes from the highest limb down. Zeros are skipped until the first other digit is written,
    // and kept after that.
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb)
        for (int shift = 28; shift >= 0; shift -= 4) {
            const char digit = HEX[(*limb >> shift) & 0xFU];
            if (!hex.empty() || digit != '0') hex.push_back(digit);
        }
    return hex.empty() ? "0" : hex;
}

// "X" of an arbitrary-size integer: the shortest two's complement in hexadecimal, so the first
// digit tells the sign (0-7 positive, 8-F negative): 255 is 0FF, -1 is F, 999 is 3E7. A
// precision pads on the left with the sign's digit.
void FormatHex(std::string& out, std::string_view decimal, int precision, bool lower) {
    const bool minus = !decimal.empty() && decimal.front() == '-';
    if (minus) decimal.remove_prefix(1);
    std::string hex = HexOfDecimal(decimal);
    // "-0" has no negative form and is handled as zero.
    const bool negative = minus && hex != "0";
    const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    if (!negative) {
        // A leading digit of 8 or more would read as negative, so 255 turns from FF into 0FF.
        if (value(hex.front()) >= 8) hex.insert(hex.begin(), '0');
    } else {
        // -m in n digits is 16^n - m; the fewest digits hold m up to 8 x 16^(n-1).
        const bool fits = value(hex.front()) < 8 ||
                          (hex.front() == '8' && hex.find_first_not_of('0', 1) == std::string::npos);
        if (!fits) hex.insert(hex.begin(), '0');
        // 16^n - m: complement every digit, then add one.
        for (char& c : hex) c = "FEDCBA9876543210"[value(c)];
        // Adds one from the right, turning F into 0 while the carry lasts. The magnitude is not
        // zero, so some complemented digit differs from F and the carry always stops: 100 becomes
        // EFF and then F00.
        for (auto c = hex.rbegin(); c != hex.rend(); ++c) {
            if (*c != 'F') {
                *c = "123456789ABCDEF"[value(*c)];
                break;
            }
            *c = '0';
        }
    }
    // The padding goes to `out` ahead of the digits, so it needs its own choice of case. "X4" of
    // -1 gives FFFF. A missing precision is -1 and never pads.
    if (precision > static_cast<int>(hex.size()))
        out.append(static_cast<std::size_t>(precision) - hex.size(), negative ? (lower ? 'f' : 'F') : '0');
    if (lower)
        for (char& c : hex) c = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    out += hex;
}

// Significant digits of a float (7 or 9) or a double (15 or 17) for "R": the usual count when
// it reads back as the same value, else the count that always does. 0 for other kinds.
int RoundTripDigits(const FormatArg& value) {
    std::array<char, 40> text{};
    if (value.GetKind() == FormatArg::Kind::Double) {
        const double v = value.AsDouble();
        if (!std::isfinite(v)) return 15;
        const auto written =
            std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific, 14);
        double back = 0.0;
        std::from_chars(text.data(), written.ptr, back);
        // 0.1 reads back the same from 15 digits. The double sum of 0.1 and 0.2 reads back as 0.3,
        // a different value, so it needs 17.
        return back == v ? 15 : 17;
    }
    if (value.GetKind() == FormatArg::Kind::Float) {
        const float v = value.AsFloat();
        if (!std::isfinite(v)) return 7;
        const auto written =
            std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific, 6);
        float back = 0.0f;
        std::from_chars(text.data(), written.ptr, back);
        return back == v ? 7 : 9;
    }
    return 0;
}

// "G" with a precision above the usual digits of a float (7) or a double (15) is served from the
// digits that identify the value (9 or 17): G9 of 12.345f is 12.3450003. 0 keeps the usual count.
int GeneralDigits(FormatArg::Kind kind, int precision) {
    if (kind == FormatArg::Kind::Float && precision > 7) return 9;
    if (kind == FormatArg::Kind::Double && precision > 15) return 17;
    return 0;
}

// Accepts one letter with up to three digits; anything else is left to the custom patterns, so
// "N1000" and "E+0" are custom but "E0" is standard. An unknown letter still passes here and is
// rejected by `FormatStandard`.
bool ParseStandard(std::string_view pattern, char& letter, int& precision) {
    if (pattern.empty() || pattern.size() > 4) return false;
    const char c = pattern[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    int value = -1;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        if (pattern[i] < '0' || pattern[i] > '9') return false;
        // -1 stands for "no precision", which keeps "F" (two decimals) apart from "F0".
        value = (value < 0 ? 0 : value * 10) + (pattern[i] - '0');
    }
    // Written only on success, so a caller's defaults survive a failed parse.
    letter = c;
    precision = value;
    return true;
}

void FormatStandard(std::string& out, DecimalNumber& n, char letter, int precision, std::string_view pattern,
                    const Culture& culture) {
    const char upper = (letter >= 'a') ? static_cast<char>(letter - 'a' + 'A') : letter;
    switch (upper) {
        case 'N':
        case 'F': {
            const int decimals = precision < 0 ? 2 : precision;
            // Digits before the point plus the decimals give the significant digits to keep:
            // 1234.567 with "N2" keeps 4 + 2 digits, 123457, and prints 1,234.57. The sign comes
            // after this step because rounding may reach zero.
            n.Round(static_cast<long long>(n.Scale()) + decimals);
            AppendSign(out, n, culture);
            AppendIntegerPart(out, n, culture, upper == 'N');
            AppendFractionPart(out, n, culture, decimals);
            return;
        }
        case 'P': {
            const int decimals = precision < 0 ? 2 : precision;
            // The factor 100 only moves the scale, so it adds no binary error: 0.125 becomes
            // exactly 12.5.
            n.Shift(2);
            n.Round(static_cast<long long>(n.Scale()) + decimals);
            AppendSign(out, n, culture);
            AppendIntegerPart(out, n, culture, true);
            AppendFractionPart(out, n, culture, decimals);
            out += culture.PercentSpacing();
            out += culture.PercentSymbol();
            return;
        }
        case 'E': {
            const int decimals = precision < 0 ? 6 : precision;
            // One digit stands before the separator, so one more than the decimals is kept. 1234.5
            // with "E2" keeps 123 at scale 4 and prints 1.23E+003. The exponent is read after
            // rounding, so it includes a carry.
            n.Round(decimals + 1);
            AppendSign(out, n, culture);
            AppendMantissa(out, n, culture, decimals);
            AppendExponent(out, letter == 'e' ? 'e' : 'E', n.IsZero() ? 0 : n.Scale() - 1, true, 3);
            return;
        }
        case 'D': {
            if (!n.IsInteger()) Malformed(pattern, "D applies to integers only");
            AppendSign(out, n, culture);
            const int length = n.IsZero() ? 0 : n.Scale();
            // Zeros go between sign and digits and do not count the sign: -42 with "D5" is -00042.
            if (precision > length) out.append(static_cast<std::size_t>(precision - length), '0');
            // Zero has no stored digits. With "D3" the padding alone prints 000, so the single '0'
            // is for when there was no padding.
            if (length == 0 && precision <= 0) out.push_back('0');
            for (int i = 0; i < length; ++i) out.push_back(n.DigitAt(i));
            return;
        }
        case 'G': {
            int significant = precision;
            // "G0" means the same as "G". For integers `significant` stays 0, which turns off both
            // rounding and the scientific form.
            if (significant <= 0) {
                significant = n.Kind() == FormatArg::Kind::Float    ? 7
                              : n.Kind() == FormatArg::Kind::Double ? 15
                                                                    : 0;
            }
            if (significant > 0) n.Round(significant);
            AppendSign(out, n, culture);
            if (n.IsZero()) {
                out.push_back('0');
                return;
            }
            const int exponent = n.Scale() - 1;
            // 123456 with "G3" has exponent 5 and becomes 1.23E+05. On the small side 0.0001 is
            // still written out, while 0.00001 becomes 1E-05.
            const bool scientific = significant > 0 && (exponent >= significant || exponent < -4);
            if (scientific) {
                AppendMantissa(out, n, culture, -1);
                AppendExponent(out, letter == 'g' ? 'e' : 'E', exponent, true, 2);
                return;
            }
            AppendIntegerPart(out, n, culture, false);
            // Trailing zeros are already trimmed, so this is exactly the number of decimals
            // needed. It is negative for a value like 1200, and then no fraction is printed.
            const int decimals = n.Count() - n.Scale();
            AppendFractionPart(out, n, culture, decimals);
            return;
        }
        default:
            Malformed(pattern, std::string("unknown standard pattern letter '") + letter + "'");
    }
}

// ---- custom patterns -------------------------------------------------------------------

constexpr std::string_view PER_MILLE = "\u2030";

// What `Analyse` learns about one section before `Emit` prints it. `intZeros` counts from the
// first '0' to the last integer placeholder, so "#0##" has 3. `decZeros` is the position of the
// last '0' after the point, so ".0#0#" has 3 too. `shift` is the power of ten applied before
// rounding.
struct Section {
    std::string_view text;
    int intPlaceholders = 0;
    int intZeros = 0;
    int decPlaceholders = 0;
    int decZeros = 0;
    bool grouping = false;
    int shift = 0;
    bool scientific = false;
};

// Skips a quoted literal or an escape starting at i; returns false if `text[i]` starts neither.
bool SkipLiteral(std::string_view pattern, std::string_view text, std::size_t& i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
        const auto close = text.find(c, i + 1);
        if (close == std::string_view::npos) Malformed(pattern, "a quoted text is not closed");
        i = close + 1;
        return true;
    }
    if (c == '\\') {
        if (i + 1 >= text.size()) Malformed(pattern, "an escape character ends the pattern");
        i += 2;
        return true;
    }
    return false;
}

// Length of an exponent marker ("E0", "e+00", "E-000") at i, or 0 when none starts there.
std::size_t ExponentMarker(std::string_view text, std::size_t i) {
    if (text[i] != 'E' && text[i] != 'e') return 0;
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // At least one '0' must follow, so an 'E' in ordinary text is no marker and prints as itself.
    const std::size_t zeros = j;
    while (j < text.size() && text[j] == '0') ++j;
    return j > zeros ? j - i : 0;
}

Section Analyse(std::string_view pattern, std::string_view text) {
    Section s;
    s.text = text;
    bool seenPoint = false;
    int firstZero = -1;
    int pendingCommas = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (SkipLiteral(pattern, text, i)) continue;
        const char c = text[i];
        if (c == '0' || c == '#') {
            if (!seenPoint) {
                if (c == '0' && firstZero < 0) firstZero = s.intPlaceholders;
                ++s.intPlaceholders;
                // Commas mean grouping only once another integer placeholder follows them. Until
                // then they are pending, as they may turn out to scale instead.
                if (pendingCommas > 0) s.grouping = true;
                pendingCommas = 0;
            } else {
                ++s.decPlaceholders;
                if (c == '0') s.decZeros = s.decPlaceholders;
            }
        } else if (c == ',') {
            if (!seenPoint && s.intPlaceholders > 0) ++pendingCommas;
        } else if (c == '.') {
            if (!seenPoint) {
                seenPoint = true;
                // Commas right before the point each divide by 1000: "0,,.0" shifts by -6, so
                // 1234567 prints as 1.2.
                s.shift -= 3 * pendingCommas;
                pendingCommas = 0;
            }
        } else if (c == '%') {
            s.shift += 2;
        } else if (text.substr(i, PER_MILLE.size()) == PER_MILLE) {
            s.shift += 3;
            // Steps over the whole multi-byte symbol. `Emit` has no case for it and prints its
            // bytes as literal text.
            i += PER_MILLE.size();
            continue;
        } else if (const std::size_t marker = ExponentMarker(text, i); marker > 0) {
            if (!s.scientific) {
                s.scientific = true;
                if (!seenPoint) s.shift -= 3 * pendingCommas;
                pendingCommas = 0;
                seenPoint = true;  // placeholders after the exponent are not digits of the mantissa
            }
            i += marker;
            continue;
        }
        ++i;
    }
    // Commas at the end of the integer part, with no point after them. A point or an exponent sets
    // `seenPoint` and has already applied them, so they are not counted twice.
    if (!seenPoint) s.shift -= 3 * pendingCommas;
    s.intZeros = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    return s;
}

// Splits on ';' outside literals; at most three sections are significant.
int SplitSections(std::string_view pattern, std::array<std::string_view, 3>& sections) {
    int found = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    // Stops after two separators. The third section then ends at the next ';' outside a literal,
    // and text from there on is ignored: "a;b;c;d" gives a, b and c.
    while (i < pattern.size() && found < 2) {
        if (SkipLiteral(pattern, pattern, i)) continue;
        if (pattern[i] == ';') {
            sections[static_cast<std::size_t>(found++)] = pattern.substr(start, i - start);
            start = i + 1;
        }
        ++i;
    }
    // The rest is validated (quotes closed) by the analysis of the last section.
    std::size_t end = pattern.size();
    if (found == 2) {
        std::size_t j = start;
        while (j < pattern.size()) {
            if (SkipLiteral(pattern, pattern, j)) continue;
            if (pattern[j] == ';') {
                end = j;
                break;
            }
            ++j;
        }
    }
    sections[static_cast<std::size_t>(found++)] = pattern.substr(start, end - start);
    return found;
}

// Digits kept by a section once its shift has been applied.
long long KeepFor(const Section& s, const DecimalNumber& n) {
    // At least one digit is kept, even when the section has no digit placeholder.
    if (s.scientific) return std::max(1, s.intPlaceholders + s.decPlaceholders);
    return static_cast<long long>(n.Scale()) + s.decPlaceholders;
}

void Emit(std::string& out, DecimalNumber& n, const Section& s, const Culture& culture, bool sign) {
    // The order is fixed: the shift moves the scale that `KeepFor` reads, and the exponent depends
    // on the scale after rounding, which a carry may have raised.
    n.Shift(s.shift);
    n.Round(KeepFor(s, n));
    int exponent = 0;
    if (s.scientific && !n.IsZero()) {
        // Leaves as many digits before the point as there are integer placeholders: 12345 with
        // "##0.0E0" rounds to 1235 at scale 5, so the exponent is 2 and it prints 123.5E2.
        exponent = n.Scale() - s.intPlaceholders;
        n.SetScale(s.intPlaceholders);
    }
    if (sign) AppendSign(out, n, culture);

    const int scale = n.IsZero() ? 0 : n.Scale();
    // The value's own integer digits are never cut; the zeros in the pattern only set a minimum.
    const int intLength = std::max(scale > 0 ? scale : 0, s.intZeros);
    const int decAvailable = n.IsZero() ? 0 : std::max(0, n.Count() - scale);
    // A '#' prints a decimal only while significant digits remain, but places up to the last '0'
    // are always filled: 1.5 prints one decimal with "0.0##" and two with "0.00#".
    const int decimals = std::max(std::min(decAvailable, s.decPlaceholders), s.decZeros);
    // Integer digit at position p counted from the units digit.
    const auto intDigit = [&](int p) {
        return n.IsZero() ? '0' : n.DigitAt(static_cast<long long>(scale) - 1 - p);
    };
    const auto emitInt = [&](int p) {
        out.push_back(intDigit(p));
        if (s.grouping && p > 0 && p % 3 == 0) out += culture.GroupSeparator();
    };

    const std::string_view text = s.text;
    bool seenPoint = false;
    bool exponentDone = false;
    int intSeen = 0;
    int decSeen = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // `close` is not checked because `Analyse` has already scanned this same text and
            // thrown for an open quote. The same holds for the character after a backslash below.
            const auto close = text.find(c, i + 1);
            out.append(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '\\') {
            out.push_back(text[i + 1]);
            i += 2;
            continue;
        }
        if ((c == '0' || c == '#') && !seenPoint) {
            // The position this placeholder stands for, counted from the units digit.
            const int p = s.intPlaceholders - 1 - intSeen;
            if (intSeen == 0) {
                // The first placeholder also prints the digits that have no placeholder of their
                // own: 12345 with "0-00" prints 123 there, and the result is 123-45.
                for (int q = intLength - 1; q > p; --q) emitInt(q);
            }
            // A '#' to the left of the number's digits prints nothing: 5 with "#00" is 05.
            if (p < intLength) emitInt(p);
            ++intSeen;
        } else if ((c == '0' || c == '#') && seenPoint) {
            if (!exponentDone && decSeen < decimals)
                out.push_back(n.DigitAt(static_cast<long long>(scale) + decSeen));
            ++decSeen;
        } else if (c == '.') {
            if (!seenPoint) {
                seenPoint = true;
                if (s.intPlaceholders == 0)
                    for (int q = intLength - 1; q >= 0; --q) emitInt(q);
                // No separator is printed when no decimals follow, so 3 with "0.##" is just 3.
                if (decimals > 0) out += culture.DecimalSeparator();
            }
        } else if (c == ',') {
            // grouping or scaling: never printed
        } else if (c == '%') {
            out += culture.PercentSymbol();
        } else if (const std::size_t marker = ExponentMarker(text, i); marker > 0 && s.scientific) {
            if (!exponentDone) {
                if (!seenPoint && s.intPlaceholders == 0)
                    for (int q = intLength - 1; q >= 0; --q) emitInt(q);
                // Indexing one past the letter is valid because a marker contains at least one
                // '0'. The number of zeros becomes the minimum number of exponent digits, so
                // "E+00" prints at least two.
                const bool plus = text[i + 1] == '+';
                const std::size_t zerosStart = (text[i + 1] == '+' || text[i + 1] == '-') ? i + 2 : i + 1;
                AppendExponent(out, c, exponent, plus, static_cast<int>(i + marker - zerosStart));
                exponentDone = true;
                // Sends later digit placeholders to the decimal branch, where `exponentDone` keeps
                // them from printing.
                seenPoint = true;
            } else {
                out.append(text.substr(i, marker));
            }
            i += marker;
            continue;
        } else {
            out.push_back(c);
        }
        ++i;
    }
}

void FormatCustom(std::string& out, DecimalNumber& n, std::string_view pattern, const Culture& culture) {
    std::array<std::string_view, 3> texts{};
    const int count = SplitSections(pattern, texts);
    std::array<Section, 3> sections{};
    for (int i = 0; i < count; ++i)
        sections[static_cast<std::size_t>(i)] = Analyse(pattern, texts[static_cast<std::size_t>(i)]);
    const auto roundsToZero = [&](const Section& s) {
        // Works out the same number of digits as `KeepFor`, but adds the shift itself and leaves
        // `n` unchanged, because `Emit` has yet to apply that shift.
        const int shifted = n.IsZero() ? 0 : n.Scale() + s.shift;
        const long long keep = s.scientific ? std::max(1, s.intPlaceholders + s.decPlaceholders)
                                            : static_cast<long long>(shifted) + s.decPlaceholders;
        return n.RoundsToZero(keep);
    };
    const bool hasZeroSection = count == 3 && !texts[2].empty();
    if (count == 1 || n.IsZero()) {
        if (n.IsZero() && hasZeroSection) return Emit(out, n, sections[2], culture, false);
        return Emit(out, n, sections[0], culture, true);
    }
    // An empty second section, as in "0.0;", sends negative numbers to the first one, with their
    // sign.
    const bool useNegativeSection = n.Negative() && !texts[1].empty();
    const Section& chosen = useNegativeSection ? sections[1] : sections[0];
    // A number that rounds to zero in its own section is printed as zero: -0.001 with
    // "0.00;(0.00);nil" prints nil, and without a third section it prints 0.00 from the first one,
    // not (0.00).
    if (roundsToZero(chosen)) {
        // Clears the digits, since the section used next may have more decimals and would show
        // them.
        n.Round(-1);
        if (hasZeroSection) return Emit(out, n, sections[2], culture, false);
        return Emit(out, n, sections[0], culture, false);
    }
    // The negative section brings its own marks in place of the sign, so -5 with "0;(0)" prints
    // (5).
    Emit(out, n, chosen, culture, !useNegativeSection);
}

}  // namespace

void AppendNumber(std::string& out, const FormatArg& value, std::string_view pattern,
                  const Culture& culture) {
    // Returns before the pattern is looked at, so even a malformed pattern raises no error for
    // text or null.
    if (!value.IsNumber()) {
        out.append(value.AsText());
        return;
    }
    char letter = 'G';
    int precision = -1;
    const bool standard = pattern.empty() || ParseStandard(pattern, letter, precision);
    const char upper = (letter >= 'a') ? static_cast<char>(letter - 'a' + 'A') : letter;
    int floatingDigits = 0;
    if (standard && upper == 'X') {
        if (value.GetKind() != FormatArg::Kind::BigInteger)
            Malformed(pattern, "X applies to arbitrary-size integers only");
        // Takes the original decimal text, as hexadecimal digits cannot be read off the trimmed
        // decimal form.
        return FormatHex(out, value.AsText(), precision, letter == 'x');
    }
    if (standard && upper == 'R') {
        // The general form with as many digits as the value needs to read back the same.
        floatingDigits = RoundTripDigits(value);
        letter = letter == 'r' ? 'g' : 'G';
        // Any precision written after R is replaced here, so "R5" acts like "R". Integers get -1
        // and print in full.
        precision = floatingDigits > 0 ? floatingDigits : -1;
    } else if (standard && upper == 'G') {
        floatingDigits = GeneralDigits(value.GetKind(), precision);
    }
    // The digit count has to be settled before this line, because loading a float or double
    // already rounds it.
    DecimalNumber n(value, floatingDigits);
    // NaN and infinity are handled before the pattern is applied, since they hold no digits and
    // would print as zero.
    if (n.IsNaN()) {
        out += culture.NaNSymbol();
        return;
    }
    if (n.IsInfinity()) {
        // The negative symbol already includes its sign, so `AppendSign` is not used.
        out += n.Negative() ? culture.NegativeInfinitySymbol() : culture.PositiveInfinitySymbol();
        return;
    }
    if (standard) return FormatStandard(out, n, letter, precision, pattern, culture);
    FormatCustom(out, n, pattern, culture);
}

std::string ToString(const FormatArg& value, std::string_view pattern, const Culture& culture) {
    std::string out;
    AppendNumber(out, value, pattern, culture);
    return out;
}

std::string ToString(const FormatArg& value, std::string_view pattern) {
    return ToString(value, pattern, Culture::Current());
}

}  // namespace Platform
