#pragma once
// What a frame's drawing is made of, as code that describes a scene sees it. The GL renderer is
// one implementation; tests record submissions with another, so what gets drawn can be checked
// without a window.

#include <cstdint>
#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/render/mesh_kind.hpp"
#include "platform/render/particle_pool.hpp"

namespace Platform {

// A health bar that always faces the camera and draws over the scene.
struct BillboardBar {
    Vector3 position{};    // centre of the bar in the world
    float fill = 1.0f;     // 0..1 (clamped)
    float width = 1.0f;    // world units
    float height = 0.14f;  // world units
    Color fillColor{0.3f, 0.9f, 0.3f, 1.0f};
    Color backColor{0.05f, 0.05f, 0.05f, 0.75f};
};

// The outline family of a decal: a wobbly disc, a blob with droplets, or a long drip.
enum class DecalStyle : std::uint8_t { Round = 0, Splat = 1, Drip = 2 };

// A splat of colour lying on the ground, drawn over the floor in submission order.
struct Decal {
    Vector3 position{};  // y is the ground height under it
    float radius = 0.5f;
    float rotationDegrees = 0.0f;
    Color color{0.6f, 0.05f, 0.05f, 0.9f};
    std::uint32_t shape = 0;  // picks the outline's wobble and droplets
    DecalStyle style = DecalStyle::Splat;
};

class RenderQueue {
public:
    virtual ~RenderQueue() = default;
    // One instance of a built-in mesh; its colour multiplies the mesh's vertex colours.
    virtual void Submit(MeshKind kind, const glm::mat4& model, const Color& color, bool castShadow) = 0;
    // The same with a glow: the shaded colour moves toward `glow`'s colour by `glow.a` (a hit
    // flash). Queues that cannot glow draw the plain instance.
    virtual void SubmitGlowing(MeshKind kind, const glm::mat4& model, const Color& color, const Color& glow,
                               bool castShadow) {
        (void)glow;
        Submit(kind, model, color, castShadow);
    }
    // A rim of `color`, `width` world units thick, around an instance drawn with `model` (the
    // outline effect). Queues that cannot outline skip it.
    virtual void SubmitOutline(MeshKind kind, const glm::mat4& model, const Color& color, float width) {
        (void)kind;
        (void)model;
        (void)color;
        (void)width;
    }
    // The shape of an instance drawn with `model`, in flat `color`, wherever other geometry
    // hides it (the silhouette effect); silhouetted instances never show through each other.
    // Submit the instance itself too. Queues that cannot draw silhouettes skip it.
    virtual void SubmitSilhouette(MeshKind kind, const glm::mat4& model, const Color& color) {
        (void)kind;
        (void)model;
        (void)color;
    }
    // A flat ribbon from `from` to `to`, turned toward the camera, `width` world units wide.
    virtual void SubmitLine(const Vector3& from, const Vector3& to, const Color& color, float width) = 0;
    virtual void SubmitBillboardBar(const BillboardBar& bar) = 0;
    virtual void SubmitDecal(const Decal& decal) = 0;
    // Particles outlive the frame: they are simulated and drawn until they die.
    virtual void EmitParticles(const ParticleBurst& burst) = 0;
};

}  // namespace Platform
