#pragma once
// The consent texts shown to the user, authored per project.

#include <string>

#include "platform/scene/settings_asset.hpp"

namespace Fennowcraft::UserConsent {

class UserConsentSettings : public Platform::SettingsAsset {
public:
    std::string GdprText = "GdprText";                    // multi-line
    std::string AgeRestrictedText = "AgeRestrictedText";  // multi-line

    void VisitFields(Platform::FieldVisitor& visitor) override;
};

}  // namespace Fennowcraft::UserConsent
