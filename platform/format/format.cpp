/*
 * Expands a composite format in one pass from left to right. `FormatTo` copies literal runs, folds
 * doubled braces, parses each placeholder where it stands, and hands the chosen argument and its
 * pattern to `AppendNumber`, then pads whatever that appended. The `Format` overloads run it on a
 * fresh string, and `FormatNullable` first turns absent inputs into errors or the current culture.
 * When a placeholder throws, the text appended before it stays in `out`, so callers that reuse a
 * string must not expect it unchanged.
 */
#include "platform/format/format.hpp"

#include <string>

namespace Platform {

namespace {

// Exclusive limit. It is tested after each digit, so the running index never passes 9,999,999 and
// cannot overflow.
constexpr std::size_t MAX_INDEX = 1'000'000;
// A cap on the memory alignment may take, not a rule of the format: the blanks that all the
// placeholders of one format add together stay within it, and so does any one width.
constexpr long MAX_PADDING = 16'777'216;

// `position` is a zero-based byte offset into the format, not a count of characters.
[[noreturn]] void Malformed(std::string_view format, std::size_t position, std::string_view why) {
    throw FormatError("Malformed format \"" + std::string(format) + "\" at position " +
                      std::to_string(position) + ": " + std::string(why) + ".");
}

// Characters (not bytes) of UTF-8 text, for padding.
std::size_t Characters(std::string_view text) {
    // UTF-8 continuation bytes have 10 as their top two bits. Counting the other bytes counts code
    // points, so a two-byte "é" adds one.
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FormatTo(std::string& out, const Culture& culture, std::string_view format,
              std::span<const FormatArg> args) {
    const std::size_t n = format.size();
    std::size_t i = 0;
    std::size_t padding = 0;  // blanks added by alignment so far
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            Malformed(format, i,
                      "a closing brace '}' without an opening one (write \"}}\" for a literal brace)");
        }
        if (c != '{') {
            // The current character is not a brace, so `stop` lies beyond `i` and the loop always
            // advances.
            const auto next = format.find_first_of("{}", i);
            const std::size_t stop = next == std::string_view::npos ? n : next;
            out.append(format.substr(i, stop - i));
            i = stop;
            continue;
        }
        // Doubled braces are taken first, from the left: in "{{{0}}}" the first pair prints '{',
        // the third brace opens the placeholder, the next '}' closes it and the last pair prints
        // '}'.
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        const std::size_t itemStart = i;
        ++i;
        // Blanks are not skipped before the index, so "{ 0}" is rejected just like "{}".
        if (i >= n || !IsDigit(format[i]))
            Malformed(format, itemStart, "a placeholder must start with an argument index");
        std::size_t index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            if (index >= MAX_INDEX) Malformed(format, itemStart, "the argument index is too large");
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        // Zero stands for "no alignment", and "{0,0}" means the same. A negative value will mean
        // left-aligned.
        long width = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || !IsDigit(format[i]))
                Malformed(format, itemStart, "the alignment after ',' must be a number");
            while (i < n && IsDigit(format[i])) {
                width = width * 10 + (format[i] - '0');
                // Testing after each digit keeps `width` at or below 167,772,169, which fits even
                // a 32-bit `long`.
                if (width > MAX_PADDING) Malformed(format, itemStart, "the alignment is too large");
                ++i;
            }
            while (i < n && format[i] == ' ') ++i;
            if (left) width = -width;
        }
        std::string_view pattern;
        // `pattern` may end up viewing this string, so it has to live until `AppendNumber` has
        // run.
        std::string unescaped;  // only for a pattern with doubled braces
        if (i < n && format[i] == ':') {
            const std::size_t patternStart = ++i;
            bool doubled = false;
            // Inside a pattern "{{" and "}}" are literal braces too; a single '}' ends it.
            while (i < n) {
                const char ch = format[i];
                if (ch != '{' && ch != '}') {
                    ++i;
                    continue;
                }
                // Pairs are matched from the left, so "{0:0}}}" has the pattern "0}" and its last
                // brace closes the placeholder.
                if (i + 1 < n && format[i + 1] == ch) {
                    doubled = true;
                    i += 2;
                    continue;
                }
                if (ch == '{')
                    Malformed(
                        format, i,
                        "an opening brace inside a placeholder's pattern (write \"{{\" for a literal brace)");
                break;
            }
            pattern = format.substr(patternStart, i - patternStart);
            if (doubled) {
                // The scan above let through doubled braces only, so after copying a brace its
                // twin can be skipped without a check.
                for (std::size_t k = 0; k < pattern.size(); ++k) {
                    unescaped.push_back(pattern[k]);
                    if (pattern[k] == '{' || pattern[k] == '}') ++k;
                }
                pattern = unescaped;
            }
        }
        if (i >= n || format[i] != '}')
            Malformed(format, itemStart, "the placeholder is not closed with '}'");
        ++i;
        // Syntax is checked before the index, so a placeholder that is wrong in both ways is
        // reported as malformed.
        if (index >= args.size())
            throw FormatError("Format \"" + std::string(format) + "\" refers to argument " +
                              std::to_string(index) + " but only " + std::to_string(args.size()) +
                              " argument(s) were given.");

        const FormatArg& arg = args[index];
        if (width == 0) {
            AppendNumber(out, arg, pattern, culture);
            continue;
        }
        // The argument is written straight into `out` and measured from here, which avoids a
        // temporary string.
        const std::size_t start = out.size();
        AppendNumber(out, arg, pattern, culture);
        const std::size_t length = Characters(std::string_view(out).substr(start));
        const auto wanted = static_cast<std::size_t>(width < 0 ? -width : width);
        // Width is a minimum: longer text is kept whole.
        if (length >= wanted) continue;
        // The total is tested before any blanks are added. Two placeholders of width 10,000,000
        // with one-character arguments reach 19,999,998, so the second one throws.
        padding += wanted - length;
        if (padding > static_cast<std::size_t>(MAX_PADDING))
            throw FormatError("Format \"" + std::string(format) + "\" asks for more than " +
                              std::to_string(MAX_PADDING) + " characters of alignment.");
        if (width > 0)
            out.insert(start, wanted - length, ' ');
        else
            out.append(wanted - length, ' ');
    }
}

std::string Format(const Culture& culture, std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    FormatTo(out, culture, format, args);
    return out;
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    return Format(Culture::Current(), format, args);
}

std::string FormatNullable(const Culture* culture, std::optional<std::string_view> format,
                           std::optional<std::span<const FormatArg>> args) {
    // The format is tested first, so it is the one named when both are absent. An empty argument
    // list counts as present.
    if (!format) throw FormatArgumentError("format", "The format is missing (parameter 'format').");
    if (!args) throw FormatArgumentError("args", "The argument list is missing (parameter 'args').");
    return Format(culture ? *culture : Culture::Current(), *format, *args);
}

}  // namespace Platform
