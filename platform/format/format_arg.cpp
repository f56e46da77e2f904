/*
 * Builds exact integer arguments from checked decimal text and exposes the textual kinds as views.
 */
#include "platform/format/format_arg.hpp"

#include "platform/format/format.hpp"

namespace Platform {

FormatArg FormatArg::BigInteger(std::string decimalDigits) {
    const std::size_t start = (!decimalDigits.empty() && decimalDigits[0] == '-') ? 1 : 0;
    // Rejects both "" and "-", which have no digit after the optional sign.
    bool valid = decimalDigits.size() > start;
    for (std::size_t i = start; valid && i < decimalDigits.size(); ++i)
        valid = decimalDigits[i] >= '0' && decimalDigits[i] <= '9';
    if (!valid)
        throw FormatArgumentError(
            "decimalDigits",
            "An integer argument must be decimal digits with an optional leading '-', got \"" +
                decimalDigits + "\".");
    FormatArg arg;
    arg._kind = Kind::BigInteger;
    // Moved only after the check, because the error message still needs the digits.
    arg._owned = std::move(decimalDigits);
    return arg;
}

std::string_view FormatArg::AsText() const noexcept {
    switch (_kind) {
        case Kind::Text:
            return _text;
        case Kind::Char:
            return std::string_view(&_char, 1);
        case Kind::BigInteger:
            // This view points into the argument itself, so the argument must outlive it.
            return _owned;
        default:
            return {};
    }
}

}  // namespace Platform
