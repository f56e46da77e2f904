#pragma once
// Keeps an object in sight behind walls: where something else hides its meshes, the renderer
// draws their shape in one flat colour over the occluder (the leader and the horde wear one, so
// the player never loses them). Figures that wear one do not show through each other, and a
// figure that has fallen dead no longer shows.
//
// Data files:  {"type": "Silhouette", "color": "#B58CFFFF"}

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class Silhouette : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    // Enabled, on an active object: the silhouette is to be drawn.
    bool IsVisible() const { return isActiveAndEnabled(); }

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
