/*
 * Registers the outline component under its type name and exposes its colour and width to field
 * visitors, after the base component's fields.
 */
#include "platform/presentation/outline.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Outline, "Outline")

namespace Platform {

void Outline::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("color", color);
    visitor.Field("width", width);
}

}  // namespace Platform
