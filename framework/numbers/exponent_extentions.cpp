#include "framework/numbers/exponent_extentions.hpp"

#include <algorithm>
#include <charconv>

#include "framework/numbers/exponent.hpp"

namespace Fennowcraft {

std::string ExponentExtentions::ToStringAllDigits(std::uint64_t current) { return std::to_string(current); }

std::string ExponentExtentions::GetExponent(std::uint64_t current, bool abbriviate, bool noZeroLead,
                                            int floating) {
    const std::string s = ToStringAllDigits(current);
    const int n = static_cast<int>(s.size());
    int lead = n % 3;
    int keep = std::max(floating, 0) + lead;
    // The exponent is the number of digits after the leading group, so the name matches the
    // digits shown for every `floating` (a count-based formula only holds for 1 to 3 decimals).
    int exponent = 0;
    if (lead != 0) {
        exponent = n - lead;
    } else if (noZeroLead) {
        exponent = n - 3;
        keep += 3;
        lead = 3;
    } else {
        exponent = n;  // "0." and one name higher
    }
    if (keep > n) return s;
    std::string text;
    text.reserve(static_cast<std::size_t>(keep) + 24);
    const auto keepDigits = static_cast<std::size_t>(keep);
    const auto leadDigits = static_cast<std::size_t>(lead);
    if (lead == 0) {
        text = "0.";
        text.append(s, 0, keepDigits);
    } else {
        text.append(s, 0, leadDigits);
        text.push_back('.');
        text.append(s, leadDigits, keepDigits - leadDigits);
    }
    const ExponentName& name = Exponent::GetExponent(exponent);
    text.push_back(' ');
    text.append(abbriviate ? name.abbr : name.name);
    return text;
}

}  // namespace Fennowcraft
