#pragma once
// The stored consent answers. Stored form: compact JSON with the statuses as integers, members
// in field order: {"GdprAccepted":1,"AgeRestrictedAccepted":-1}.

#include <optional>
#include <string>
#include <string_view>

#include "framework/consent/consent_types.hpp"

namespace Fennowcraft::UserConsent {

struct UserConsentData {
    ConsentStatus GdprAccepted = ConsentStatus::Undefined;
    ConsentStatus AgeRestrictedAccepted = ConsentStatus::Undefined;

    std::string ToJson() const;
    // The record in `json`; members that are missing keep their defaults. None when the text is
    // not a JSON object or a member is not one of the three statuses.
    static std::optional<UserConsentData> FromJson(std::string_view json);

    friend bool operator==(const UserConsentData&, const UserConsentData&) = default;
};

}  // namespace Fennowcraft::UserConsent
