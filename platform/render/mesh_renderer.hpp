#pragma once
// Gives a game object a look: one built-in mesh, tinted, placed relative to the object.
//
// Data files:  {"type": "MeshRenderer", "mesh": "Humanoid", "color": "#5FA04E",
//               "offset": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]}
// An unknown mesh name is a load error. The mesh is drawn while the component is enabled and
// its object active, at object transform x offset x rotation x scale.

#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/render/mesh_kind.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class MeshRenderer : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    MeshKind mesh = MeshKind::Box;
    Color color = Color::White();
    Vector3 offset{0.0f, 0.0f, 0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool castShadows = true;

    // Model matrix of the mesh in the world.
    glm::mat4 ModelMatrix() const;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Platform
