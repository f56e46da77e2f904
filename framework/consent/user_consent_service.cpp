/*
 * Keeps the two consent answers in one record, plus a separately built list of those still
 * Undefined. Setting an answer writes the record, rebuilds the list and then raises the event. The
 * save callbacks replace the whole record, but of these only the reload also rebuilds the list.
 */
#include "framework/consent/user_consent_service.hpp"

#include <stdexcept>
#include <utility>

#include "framework/core/core.hpp"
#include "framework/log/dev_log.hpp"
#include "framework/serialization/save_data_wrapper.hpp"

namespace Fennowcraft::UserConsent {

namespace {

constexpr std::string_view SETTINGS_MISSING = "Settings are null!";

// Guards the two-way choices below, which would otherwise treat any value other than GDPR as
// AgeRestricted.
void CheckType(ConsentTypes consentType) {
    if (consentType != ConsentTypes::GDPR && consentType != ConsentTypes::AgeRestricted) {
        throw ArgumentOutOfRangeError("consentType", static_cast<std::int64_t>(consentType));
    }
}

}  // namespace

UserConsentService::UserConsentService(Platform::Ref<UserConsentSettings> settings)
    : _settings(std::move(settings)) {
    // Tests the member, since the parameter has been moved from. Construction still succeeds
    // without settings.
    if (!_settings) DevLog::LogError(CATEGORY, SETTINGS_MISSING);
}

void UserConsentService::Initialize() {
    // Must come before registration, which may deliver the stored record at once; resetting later
    // would wipe it.
    _userConsentData = UserConsentData{};
    Core* core = Core::Instance().Get();
    if (core == nullptr) throw std::logic_error("Core instance could not be found!");
    core->save.RegisterSaveGameHandler(*this);
    // Runs after registration so that a record delivered there is already counted.
    CheckNecessaryConsent();
    _isInitialized = true;
}

void UserConsentService::CheckNecessaryConsent() {
    // A new list each time, so callers holding the earlier one keep an unchanged snapshot. With
    // GDPR Accepted and the age answer Undefined it holds just AgeRestricted.
    auto unset = std::make_shared<ConsentList>();
    if (_userConsentData.GdprAccepted == ConsentStatus::Undefined) unset->push_back(ConsentTypes::GDPR);
    if (_userConsentData.AgeRestrictedAccepted == ConsentStatus::Undefined)
        unset->push_back(ConsentTypes::AgeRestricted);
    _unsetConsents = std::move(unset);
}

ConsentStatus& UserConsentService::StatusOf(ConsentTypes consentType) {
    CheckType(consentType);
    return consentType == ConsentTypes::GDPR ? _userConsentData.GdprAccepted
                                             : _userConsentData.AgeRestrictedAccepted;
}

void UserConsentService::SetConsentStatus(ConsentTypes consentType, bool accepted) {
    ConsentStatus& status = StatusOf(consentType);
    // A copy, because `status` refers into the record and is overwritten next.
    const ConsentStatus old = status;
    status = accepted ? ConsentStatus::Accepted : ConsentStatus::Denied;
    CheckNecessaryConsent();
    // Raised last, so handlers see the new answer and list. Undefined to Denied raises it; denying
    // again does not.
    if (status != old) ConsentChanged.Invoke(consentType);
}

ConsentStatus UserConsentService::GetConsentStatus(ConsentTypes consentType) const {
    CheckType(consentType);
    return consentType == ConsentTypes::GDPR ? _userConsentData.GdprAccepted
                                             : _userConsentData.AgeRestrictedAccepted;
}

std::string UserConsentService::GetConsentText(ConsentTypes consentType) const {
    // Checked before the settings, so a bad type throws even when there are none.
    CheckType(consentType);
    const UserConsentSettings* settings = _settings.Get();
    if (settings == nullptr) {
        DevLog::LogError(CATEGORY, SETTINGS_MISSING);
        return {};
    }
    return consentType == ConsentTypes::GDPR ? settings->GdprText : settings->AgeRestrictedText;
}

void UserConsentService::CreateNewSaveData() { _userConsentData = UserConsentData{}; }

std::optional<std::string> UserConsentService::GetSaveData() { return _userConsentData.ToJson(); }

void UserConsentService::LoadSaveDataWrapper(const SaveDataWrapper& loaded) {
    std::optional<UserConsentData> read;
    if (loaded.data) read = UserConsentData::FromJson(*loaded.data);
    // Reached both for a wrapper without data and for JSON that gave no record.
    if (!read) {
        DevLog::LogError(CATEGORY,
                         "The stored consent record could not be read; the consents start unanswered");
        read = UserConsentData{};
    }
    _userConsentData = *read;
}

void UserConsentService::ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
    if (loaded) {
        LoadSaveDataWrapper(*loaded);
    } else {
        CreateNewSaveData();
    }
    CheckNecessaryConsent();
}

}  // namespace Fennowcraft::UserConsent
