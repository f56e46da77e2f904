#pragma once
// A line through a list of points, drawn while the component is enabled (the grapple line).
//
// Contract:
// - Points are world positions when `useWorldSpace` is set, else local to the object.
// - `SetPosition(i, p)` grows the list when `i` is past its end (new points start at `p`), so a
//   line authored with fewer points than its user sets still draws; it never throws.
// - `GetPosition(i)` of a missing point gives zero.
// - Setting existing points allocates nothing.

#include <cstddef>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class LineRenderer : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    float width = 0.1f;
    Color color = Color::White();

    std::size_t positionCount() const { return positions.size(); }
    void SetPositionCount(std::size_t count) { positions.resize(count); }
    void SetPosition(std::size_t index, const Vector3& position);
    Vector3 GetPosition(std::size_t index) const;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
