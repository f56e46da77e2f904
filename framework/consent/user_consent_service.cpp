#include "framework/consent/user_consent_service.hpp"

#include <stdexcept>
#include <utility>

#include "framework/core/core.hpp"
#include "framework/log/dev_log.hpp"
#include "framework/serialization/save_data_wrapper.hpp"

namespace Fennowcraft::UserConsent {

namespace {

constexpr std::string_view SETTINGS_MISSING = "Settings are null!";

void CheckType(ConsentTypes consentType) {
    if (consentType != ConsentTypes::GDPR && consentType != ConsentTypes::AgeRestricted) {
        throw ArgumentOutOfRangeError("consentType", static_cast<std::int64_t>(consentType));
    }
}

}  // namespace

UserConsentService::UserConsentService(Platform::Ref<UserConsentSettings> settings)
    : settings_(std::move(settings)) {
    if (!settings_) DevLog::LogError(CATEGORY, SETTINGS_MISSING);
}

void UserConsentService::Initialize() {
    userConsentData_ = UserConsentData{};
    Core* core = Core::Instance().Get();
    if (core == nullptr) throw std::logic_error("Core instance could not be found!");
    core->save.RegisterSaveGameHandler(*this);
    CheckNecessaryConsent();
    isInitialized_ = true;
}

void UserConsentService::CheckNecessaryConsent() {
    auto unset = std::make_shared<ConsentList>();
    if (userConsentData_.GdprAccepted == ConsentStatus::Undefined) unset->push_back(ConsentTypes::GDPR);
    if (userConsentData_.AgeRestrictedAccepted == ConsentStatus::Undefined)
        unset->push_back(ConsentTypes::AgeRestricted);
    unsetConsents_ = std::move(unset);
}

ConsentStatus& UserConsentService::StatusOf(ConsentTypes consentType) {
    CheckType(consentType);
    return consentType == ConsentTypes::GDPR ? userConsentData_.GdprAccepted
                                             : userConsentData_.AgeRestrictedAccepted;
}

void UserConsentService::SetConsentStatus(ConsentTypes consentType, bool accepted) {
    ConsentStatus& status = StatusOf(consentType);
    const ConsentStatus old = status;
    status = accepted ? ConsentStatus::Accepted : ConsentStatus::Denied;
    CheckNecessaryConsent();
    if (status != old) ConsentChanged.Invoke(consentType);
}

ConsentStatus UserConsentService::GetConsentStatus(ConsentTypes consentType) const {
    CheckType(consentType);
    return consentType == ConsentTypes::GDPR ? userConsentData_.GdprAccepted
                                             : userConsentData_.AgeRestrictedAccepted;
}

std::string UserConsentService::GetConsentText(ConsentTypes consentType) const {
    CheckType(consentType);
    const UserConsentSettings* settings = settings_.Get();
    if (settings == nullptr) {
        DevLog::LogError(CATEGORY, SETTINGS_MISSING);
        return {};
    }
    return consentType == ConsentTypes::GDPR ? settings->GdprText : settings->AgeRestrictedText;
}

void UserConsentService::CreateNewSaveData() { userConsentData_ = UserConsentData{}; }

std::optional<std::string> UserConsentService::GetSaveData() { return userConsentData_.ToJson(); }

void UserConsentService::LoadSaveDataWrapper(const SaveDataWrapper& loaded) {
    std::optional<UserConsentData> read;
    if (loaded.data) read = UserConsentData::FromJson(*loaded.data);
    if (!read) {
        DevLog::LogError(CATEGORY,
                         "The stored consent record could not be read; the consents start unanswered");
        read = UserConsentData{};
    }
    userConsentData_ = *read;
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
