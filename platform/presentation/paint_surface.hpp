#pragma once
// A paintable surface: put it on an object with a collider (the floor) and painters drop
// splats onto it where their rays hit. The surface keeps the splats it received so that the
// renderer can draw them and tests can count and inspect them.
//
// Contract:
// - `Paint` records one splat: the point and normal given, and the brush's shape, colour, angle
//   and diameter at that moment.
// - At most `capacity` splats are kept; once full, each new splat replaces the oldest one (paint
//   over paint), so a long level never grows memory. `SplatCount` counts every splat received
//   since creation or the last `Clear`, kept or not.
// - Kept splats are listed oldest first. The store is allocated once, on the first paint;
//   painting after that allocates nothing. A `capacity` below 1 keeps nothing (splats are only
//   counted).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/presentation/paint_brush.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

struct PaintSplat {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Color color = Color::White();
    // Turn about the normal, degrees.
    float angle = 0.0f;
    // World units.
    float diameter = 1.0f;
    BrushShape shape = BrushShape::Round;
};

class PaintSurface : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::int32_t capacity = 4096;

    void Paint(const PaintBrush& brush, const Vector3& point, const Vector3& normal);
    void Clear();

    // Splats received since creation or the last `Clear`.
    std::size_t SplatCount() const { return _received; }
    // Splats kept now (at most `capacity`).
    std::size_t KeptCount() const { return _kept.size(); }
    // Kept splat `index`, oldest first. Throws std::out_of_range past `KeptCount()`.
    const PaintSplat& KeptSplat(std::size_t index) const;
    // The newest splat, or nullptr when none is kept.
    const PaintSplat* LastSplat() const;

    void VisitFields(FieldVisitor& visitor) override;

private:
    std::vector<PaintSplat> _kept;
    std::size_t _next = 0;  // slot the next splat replaces once full
    std::size_t _received = 0;
};

}  // namespace Platform
