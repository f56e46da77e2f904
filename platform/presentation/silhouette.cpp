/*
 * Registers the silhouette component under its type name and exposes its colour to field visitors,
 * after the base component's fields.
 */
#include "platform/presentation/silhouette.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Silhouette, "Silhouette")

namespace Platform {

void Silhouette::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("color", color);
}

}  // namespace Platform
