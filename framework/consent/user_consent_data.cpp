/*
 * Converts the consent record to and from JSON. Reading parses the text, then passes each member
 * through ReadStatus, and one bad member rejects the whole record.
 */
#include "framework/consent/user_consent_data.hpp"

#include <cstdint>

#include "platform/codec/json.hpp"

namespace Fennowcraft::UserConsent {

namespace {

// Returns false only for a bad value; an absent member counts as success and leaves status
// untouched.
bool ReadStatus(const Platform::Json& document, const char* name, ConsentStatus& status) {
    const auto member = document.find(name);
    if (member == document.end()) return true;
    // Rejects 1.0, "1", true and null, since none is stored as an integer.
    if (!member->is_number_integer()) return false;
    const auto value = member->get<std::int64_t>();
    if (value < -1 || value > 1) return false;
    status = static_cast<ConsentStatus>(value);
    return true;
}

}  // namespace

std::string UserConsentData::ToJson() const {
    // The ordered type keeps insertion order, so these assignments fix the member order in the
    // text.
    Platform::OrderedJson document = Platform::OrderedJson::object();
    document["GdprAccepted"] = static_cast<std::int32_t>(GdprAccepted);
    document["AgeRestrictedAccepted"] = static_cast<std::int32_t>(AgeRestrictedAccepted);
    return Platform::ToCompactJson(document);
}

std::optional<UserConsentData> UserConsentData::FromJson(std::string_view json) {
    // With exceptions off, malformed text yields a discarded value, tested next.
    const Platform::Json document = Platform::Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    UserConsentData data;
    if (!ReadStatus(document, "GdprAccepted", data.GdprAccepted)) return std::nullopt;
    if (!ReadStatus(document, "AgeRestrictedAccepted", data.AgeRestrictedAccepted)) return std::nullopt;
    return data;
}

}  // namespace Fennowcraft::UserConsent
