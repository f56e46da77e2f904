#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Fennowcraft::UserConsent {

// The consents the app asks for.
enum class ConsentTypes : std::int32_t { GDPR = 0, AgeRestricted = 1 };

// A user's answer to one consent.
enum class ConsentStatus : std::int32_t { Undefined = -1, Denied = 0, Accepted = 1 };

// "GDPR", "AgeRestricted"; the number for other values.
std::string ToString(ConsentTypes type);
// "Undefined", "Denied", "Accepted"; the number for other values.
std::string ToString(ConsentStatus status);

// A consent type outside the known ones was passed; names the argument and its value.
class ArgumentOutOfRangeError : public std::out_of_range {
public:
    ArgumentOutOfRangeError(std::string paramName, std::int64_t actualValue);
    const std::string& ParamName() const noexcept { return _paramName; }
    std::int64_t ActualValue() const noexcept { return _actualValue; }

private:
    std::string _paramName;
    std::int64_t _actualValue;
};

}  // namespace Fennowcraft::UserConsent
