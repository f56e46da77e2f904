#pragma once
// Parsing numbers written in a culture: the inverse of the number patterns for the forms
// they produce. Surrounding white space, a leading sign (the culture's negative sign or '+'),
// group separators in the integer part, the culture's decimal separator and an exponent
// ("E+007", "e-4") are accepted. Anything else, or an empty text, gives no value; so does an
// integer out of range. Never throws.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/format/culture.hpp"

namespace Platform {

std::optional<float> ParseFloat(std::string_view text, const Culture& culture);
std::optional<double> ParseDouble(std::string_view text, const Culture& culture);
// Digits only (after white space and an optional sign): no separators, no exponent.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace Platform
