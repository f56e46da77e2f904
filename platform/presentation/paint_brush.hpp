#pragma once
// A paint brush: the shape, colour, turn and size of the splats a `PaintSurface` receives.
//
// Brushes are shared data: game code points many painters at the same few brushes (usually
// components of templates) and sets `color`, `angle` and `scale` just before each paint, so a
// brush holds whatever its last user gave it. The surface copies those values into the splat,
// so changing a brush afterwards never changes splats already painted.

#include <cstdint>
#include <span>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

enum class BrushShape : std::int32_t { Round = 0, Splat = 1, Drip = 2 };
std::span<const EnumEntry> DescribeEnum(BrushShape);

class PaintBrush : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    BrushShape shape = BrushShape::Round;
    // Diameter in world units at scale 1.
    float size = 1.0f;
    Color color = Color::White();
    // Turn about the surface normal, degrees.
    float angle = 0.0f;
    // Multiplies `size`.
    float scale = 1.0f;

    // Diameter of the next splat in world units (never negative).
    float Diameter() const;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
