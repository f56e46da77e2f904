#pragma once
// Whether the user has accepted, denied or not yet answered the two consents (GDPR and the age
// restriction). A framework service made by `UserConsentServiceCreator`, and the save handler
// "UserConsent" (record version 1), so the answers survive restarts.
//
// The list of unanswered consents is computed at Initialize, at every SetConsentStatus and
// after a reload, not when the stored record first arrives: right after boot it still lists
// both consents, whatever was stored. Nothing is saved by SetConsentStatus itself; the record
// (always reported dirty) is written by the save manager's next save. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/consent/consent_types.hpp"
#include "framework/consent/user_consent_data.hpp"
#include "framework/consent/user_consent_settings.hpp"
#include "framework/core/i_fennow_service.hpp"
#include "framework/serialization/i_save_data_handler.hpp"
#include "platform/core/event.hpp"
#include "platform/scene/ref.hpp"

namespace Fennowcraft::UserConsent {

class UserConsentService final : public IFennowService, public ISaveDataHandler {
public:
    static constexpr std::string_view CATEGORY = "UserConsent";
    static constexpr std::string_view SAVE_KEY = "UserConsent";
    static constexpr std::int32_t SAVE_VERSION = 1;

    using ConsentList = std::vector<ConsentTypes>;

    // Raised with the consent whose status changed (not when it is set to the status it had).
    Platform::Event<ConsentTypes> ConsentChanged;

    // Without settings, logs "Settings are null!" (category "UserConsent"); there are then no
    // texts to give.
    explicit UserConsentService(Platform::Ref<UserConsentSettings> settings);

    // Fresh answers, registration with the save manager of Core's Instance (which hands over the
    // stored record at once when the storage is already loaded), the unanswered list. Raises
    // std::logic_error without a booted Core.
    void Initialize() override;
    // Clears the flag only.
    void Disable() override { _isInitialized = false; }
    bool IsInitialized() const override { return _isInitialized; }

    ConsentStatus GdprAccepted() const { return _userConsentData.GdprAccepted; }
    ConsentStatus AgeRestrictedAccepted() const { return _userConsentData.AgeRestrictedAccepted; }

    // Sets Accepted or Denied, recomputes the unanswered list, then raises ConsentChanged when
    // the status changed. A type other than the two raises ArgumentOutOfRangeError
    // ("consentType"), as do GetConsentStatus and GetConsentText.
    void SetConsentStatus(ConsentTypes consentType, bool accepted);
    ConsentStatus GetConsentStatus(ConsentTypes consentType) const;
    // The text from the settings; empty (with "Settings are null!" logged) without settings.
    std::string GetConsentText(ConsentTypes consentType) const;

    // The consents still Undefined, in the order GDPR, AgeRestricted, as last computed. The same
    // list object is returned until a recomputation replaces it (an earlier list is not
    // changed).
    std::shared_ptr<const ConsentList> GetNecessaryConsent() const { return _unsetConsents; }

    const UserConsentData& Data() const { return _userConsentData; }
    const Platform::Ref<UserConsentSettings>& Settings() const { return _settings; }

    // --- ISaveDataHandler ------------------------------------------------------------------
    std::string SaveDataKey() const override { return std::string(SAVE_KEY); }
    std::int32_t SaveDataVersion() const override { return SAVE_VERSION; }
    // Always dirty: the record is written on every save.
    bool IsDirtySaveData() const override { return true; }
    void SetIsDirtySaveData(bool dirty) override { (void)dirty; }
    // Fresh answers; the unanswered list is not recomputed.
    void CreateNewSaveData() override;
    std::optional<std::string> GetSaveData() override;
    // Reads the stored JSON (the wrapper's version is not examined); the unanswered list is not
    // recomputed. A record that cannot be read is logged and the answers start Undefined.
    void LoadSaveDataWrapper(const SaveDataWrapper& loaded) override;
    // As LoadSaveDataWrapper, or fresh answers for none; then the unanswered list.
    void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

private:
    void CheckNecessaryConsent();
    ConsentStatus& StatusOf(ConsentTypes consentType);

    UserConsentData _userConsentData;
    std::shared_ptr<const ConsentList> _unsetConsents = std::make_shared<const ConsentList>();
    Platform::Ref<UserConsentSettings> _settings;
    bool _isInitialized = false;
};

}  // namespace Fennowcraft::UserConsent
