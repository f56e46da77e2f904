#pragma once
// Unsigned 64-bit integers printed with the exponent table's names: the leading digits cut
// (never rounded) to `floating` decimals, a blank, then the short or long name.
// 1,234 gives "1.23 K", 123,456 gives "123.45 K", 999 stays "999".

#include <cstdint>
#include <string>

namespace Fennowcraft {

class ExponentExtentions {
public:
    // With `noZeroLead` false a value whose digit count is a multiple of three starts with
    // "0." one name higher (123,456 gives "0.12 M"). A negative `floating` counts as 0.
    static std::string GetExponent(std::uint64_t current, bool abbriviate, bool noZeroLead, int floating);
    static std::string ToStringAllDigits(std::uint64_t current);
    static std::string ToStringShortName(std::uint64_t current) {
        return GetExponent(current, true, true, 2);
    }
    static std::string ToStringLongName(std::uint64_t current) {
        return GetExponent(current, false, true, 2);
    }
};

}  // namespace Fennowcraft
