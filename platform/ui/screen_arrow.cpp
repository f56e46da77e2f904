/*
 * Converts the arrow's angle to a direction vector and exposes its settings as fields.
 */
#include "platform/ui/screen_arrow.hpp"

#include <cmath>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::ScreenArrow, "ScreenArrow", Platform::Widget)

namespace Platform {

Vector2 ScreenArrow::Direction() const {
    // The trigonometric functions take radians: 90 degrees gives about (0, 1), straight up.
    const float radians = angle * Math::DEG_TO_RAD;
    return {std::cos(radians), std::sin(radians)};
}

void ScreenArrow::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("angle", angle);
    visitor.Field("color", color);
}

}  // namespace Platform
