/*
 * Registers the mesh component under its data-file type name, exposes its settings to field
 * visitors and builds the matrix that places its mesh in the world.
 */
#include "platform/render/mesh_renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::MeshRenderer, "MeshRenderer")

namespace Platform {

glm::mat4 MeshRenderer::ModelMatrix() const {
    // The rightmost factor acts first: a vertex is scaled along the mesh's own axes, then rotated,
    // then offset, and last carried into the world by the object's transform.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(rotation);
    local = glm::scale(local, scale);
    return transform().localToWorldMatrix() * local;
}

void MeshRenderer::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("mesh", mesh);
    visitor.Field("color", color);
    visitor.Field("offset", offset);
    visitor.Field("rotation", rotation);
    visitor.Field("scale", scale);
    visitor.Field("castShadows", castShadows);
}

}  // namespace Platform
