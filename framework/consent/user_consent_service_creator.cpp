/*
 * Registers the creator type by name and maps its inline settings to the "settings" field, after
 * the base class's own fields. Each CreateService call builds a separate service.
 */
#include "framework/consent/user_consent_service_creator.hpp"

#include "framework/consent/user_consent_service.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Fennowcraft::UserConsent::UserConsentServiceCreator, "UserConsentServiceCreator",
                 Fennowcraft::ServiceCreator)

namespace Fennowcraft::UserConsent {

void UserConsentServiceCreator::VisitFields(Platform::FieldVisitor& visitor) {
    ServiceCreator::VisitFields(visitor);
    visitor.Field("settings", settings);
}

std::shared_ptr<IFennowService> UserConsentServiceCreator::CreateService() {
    // The Ref wraps the raw pointer, so the creator's inline asset remains the owner.
    return std::make_shared<UserConsentService>(Platform::Ref<UserConsentSettings>(settings.Get()));
}

}  // namespace Fennowcraft::UserConsent
