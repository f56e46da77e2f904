/*
 * Turns consent enums into text and builds the out-of-range error, whose message carries the
 * argument's name and value.
 */
#include "framework/consent/consent_types.hpp"

namespace Fennowcraft::UserConsent {

std::string ToString(ConsentTypes type) {
    switch (type) {
        case ConsentTypes::GDPR:
            return "GDPR";
        case ConsentTypes::AgeRestricted:
            return "AgeRestricted";
    }
    // Reached only by a value cast from outside the enumerators, such as 2, which gives "2".
    return std::to_string(static_cast<std::int32_t>(type));
}

std::string ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Undefined:
            return "Undefined";
        case ConsentStatus::Denied:
            return "Denied";
        case ConsentStatus::Accepted:
            return "Accepted";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

// The base is initialised first, so the message copies paramName before the member moves from it.
ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string paramName, std::int64_t actualValue)
    : std::out_of_range("Argument '" + paramName + "' is out of range: " + std::to_string(actualValue)),
      _paramName(std::move(paramName)),
      _actualValue(actualValue) {}

}  // namespace Fennowcraft::UserConsent
