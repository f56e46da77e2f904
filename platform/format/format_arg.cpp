#include "platform/format/format_arg.hpp"

#include "platform/format/format.hpp"

namespace Platform {

FormatArg FormatArg::BigInteger(std::string decimalDigits) {
    const std::size_t start = (!decimalDigits.empty() && decimalDigits[0] == '-') ? 1 : 0;
    bool valid = decimalDigits.size() > start;
    for (std::size_t i = start; valid && i < decimalDigits.size(); ++i)
        valid = decimalDigits[i] >= '0' && decimalDigits[i] <= '9';
    if (!valid)
        throw FormatArgumentError(
            "decimalDigits",
            "An integer argument must be decimal digits with an optional leading '-', got \"" +
                decimalDigits + "\".");
    FormatArg arg;
    arg.kind_ = Kind::BigInteger;
    arg.owned_ = std::move(decimalDigits);
    return arg;
}

std::string_view FormatArg::AsText() const noexcept {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Char:
            return std::string_view(&char_, 1);
        case Kind::BigInteger:
            return owned_;
        default:
            return {};
    }
}

}  // namespace Platform
