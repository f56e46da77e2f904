/*
 * Stores the points and look of a line, with index access that tolerates an index past the end on
 * both write and read.
 */
#include "platform/presentation/line_renderer.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::LineRenderer, "LineRenderer")

namespace Platform {

void LineRenderer::SetPosition(std::size_t index, const Vector3& position) {
    // Writing index 4 of a two-point list gives slots 2 to 4 the new position, so no gap point
    // sits at the origin.
    if (index >= positions.size()) positions.resize(index + 1, position);
    positions[index] = position;
}

Vector3 LineRenderer::GetPosition(std::size_t index) const {
    return index < positions.size() ? positions[index] : Math::ZERO;
}

void LineRenderer::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("positions", positions);
    visitor.Field("useWorldSpace", useWorldSpace);
    visitor.Field("width", width);
    visitor.Field("color", color);
}

}  // namespace Platform
