/*
 * Registers the settings type by name and ties both consent texts to their stored field names;
 * renaming a key here would stop existing assets from filling that text.
 */
#include "framework/consent/user_consent_settings.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Fennowcraft::UserConsent::UserConsentSettings, "UserConsentSettings",
                 Platform::SettingsAsset)

namespace Fennowcraft::UserConsent {

void UserConsentSettings::VisitFields(Platform::FieldVisitor& visitor) {
    SettingsAsset::VisitFields(visitor);
    visitor.Field("GdprText", GdprText);
    visitor.Field("AgeRestrictedText", AgeRestrictedText);
}

}  // namespace Fennowcraft::UserConsent
