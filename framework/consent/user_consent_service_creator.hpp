#pragma once
// Makes the user consent service with the consent texts. In the Core asset:
//   {"type": "UserConsentServiceCreator",
//    "settings": {"type": "UserConsentSettings", "GdprText": "...", "AgeRestrictedText": "..."}}

#include <memory>

#include "framework/consent/user_consent_settings.hpp"
#include "framework/core/inline_asset.hpp"
#include "framework/core/service_creator.hpp"

namespace Fennowcraft::UserConsent {

class UserConsentServiceCreator final : public ServiceCreator {
public:
    InlineAsset<UserConsentSettings> settings;

    void VisitFields(Platform::FieldVisitor& visitor) override;
    // A new UserConsentService with `settings` (which must outlive it: the creator keeps them).
    std::shared_ptr<IFennowService> CreateService() override;
};

}  // namespace Fennowcraft::UserConsent
