/*
 * Computes a widget's screen rectangle from an anchor point, which is either a fraction of the
 * screen or the object's position projected by a camera. Both ways end in RectAround, so offset,
 * size and pivot act alike in each.
 */
#include "platform/ui/widget.hpp"

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Widget, "Widget")

namespace Platform {

ScreenRect Widget::RectAround(Vector2 anchorPoint) const {
    // A negative size is mirrored to keep min below max, as Contains needs. With size 240 by 80, a
    // centred pivot and no offset, the point (400, 300) gives (280, 260) to (520, 340).
    const Vector2 extent = glm::abs(size);
    const Vector2 min = anchorPoint + offset - pivot * extent;
    return {min, min + extent};
}

ScreenRect Widget::ScreenRectangle() const { return RectAround(anchor * Input::screenSize()); }

std::optional<ScreenRect> Widget::ScreenRectangle(const Camera* camera) const {
    if (camera == nullptr) return ScreenRectangle();
    const std::optional<Vector2> projected =
        camera->WorldToScreen(transform().position(), Input::screenSize());
    if (!projected) return std::nullopt;
    return RectAround(*projected);
}

void Widget::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("anchor", anchor);
    visitor.Field("offset", offset);
    visitor.Field("size", size);
    visitor.Field("pivot", pivot);
}

}  // namespace Platform
