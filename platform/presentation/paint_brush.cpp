/*
 * Registers the brush component, lists the names and numbers of its shapes, and works out the
 * splat diameter from size and scale.
 */
#include "platform/presentation/paint_brush.hpp"

#include <algorithm>
#include <array>

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::PaintBrush, "PaintBrush")

namespace Platform {

namespace {
constexpr std::array<EnumEntry, 3> SHAPES{{{"Round", 0}, {"Splat", 1}, {"Drip", 2}}};
}  // namespace

std::span<const EnumEntry> DescribeEnum(BrushShape) { return SHAPES; }

// Size 0.5 at scale 3 gives 1.5; a product below zero becomes 0.
float PaintBrush::Diameter() const { return std::max(0.0f, size * scale); }

void PaintBrush::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("shape", shape);
    visitor.Field("size", size);
    visitor.Field("color", color);
    visitor.Field("angle", angle);
    visitor.Field("scale", scale);
}

}  // namespace Platform
