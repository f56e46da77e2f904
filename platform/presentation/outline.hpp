#pragma once
// An outline effect: a coloured rim drawn around the object's meshes (the horde's zombies wear
// one) while the component is enabled. Game code switches it on and off with `SetEnabled`;
// the renderer reads `color` and `width`.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class Outline : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Rim thickness in world units.
    float width = 0.04f;

    // Enabled, on an active object: the outline is to be drawn.
    bool IsVisible() const { return isActiveAndEnabled(); }

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
