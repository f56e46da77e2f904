#pragma once
// The OpenGL 3.3 core renderer: flat-shaded low-poly meshes under one directional light with a
// shadow map, ground decals, camera-facing bars, lines and particle bursts; outlines, and
// silhouettes of the figures that must stay in sight behind walls.
//
// Use per frame:
//   renderer.BeginFrame(camera, width, height);
//   renderer.Submit(MeshKind::Humanoid, model, colour);     // any number, any order
//   renderer.SubmitOutline(...); renderer.SubmitSilhouette(...);  // looks of submitted instances
//   renderer.SubmitLine(...); renderer.SubmitBillboardBar(...); renderer.SubmitDecal(...);
//   renderer.EndFrame();                                      // draws everything
//
// Contract:
// - Needs the GL context it was created under to be current for its whole life (the window
//   makes one and loads the entry points, see gl_loader.hpp). Main thread only.
// - Every mesh kind is drawn with a fixed number of instanced draw calls per pass (shadow and
//   colour: one for the plain instances, one for the silhouetted; outline: two; silhouettes:
//   one), so the number of draw calls does not grow with the number of objects. Submissions are
//   copied; the caller's data may change right after the call.
// - A silhouette is a look of the instance submitted just before it (same kind and model): that
//   instance then marks where its figure is seen as it is drawn.
// - After the first frames have sized the internal lists, a steady frame allocates nothing.
// - Submissions outside BeginFrame/EndFrame are ignored.
// - GL state is left as EndFrame found it as far as the overlay drawn after it cares: depth
//   test off, blending on, the default framebuffer bound, the full viewport set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_kind.hpp"
#include "platform/render/particle_pool.hpp"
#include "platform/render/render_queue.hpp"

namespace Platform {

struct RenderSettings {
    // Direction the light travels (toward the ground); need not be normalised.
    Vector3 lightDirection{0.45f, -1.0f, 0.35f};
    Color lightColor{0.95f, 0.90f, 0.80f, 1.0f};
    Color skyAmbient{0.44f, 0.48f, 0.57f, 1.0f};
    Color groundAmbient{0.25f, 0.23f, 0.22f, 1.0f};
    Color clearColor{0.13f, 0.14f, 0.17f, 1.0f};
    Color fogColor{0.13f, 0.14f, 0.17f, 1.0f};
    float fogStart = 45.0f;  // distance from the camera where fog begins
    float fogEnd = 110.0f;   // ... and where it is complete
    // Upward faces at height 0 get a faint checker of this tile size (0: none), so that motion
    // over a plain floor reads; `strength` is the brightness swing either way.
    float groundCheckerSize = 2.0f;
    float groundCheckerStrength = 0.025f;
    bool shadows = true;
    int shadowMapSize = 1024;  // texels per side, clamped to [256, 8192]
    // Four bilinear compares per shadow lookup (a soft 3x3-texel edge); off, one (2x2 texels),
    // a quarter of the texture reads.
    bool softShadows = true;
    // Farthest ground distance from the camera that still gets shadows.
    float shadowDistance = 70.0f;
};

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int triangles = 0;
    int decals = 0;
    int lines = 0;
    int bars = 0;
    int particles = 0;
    int outlines = 0;
    int silhouettes = 0;
    int culled = 0;         // mesh instances outside the view (drawn at most into the shadow map)
    int shadowCasters = 0;  // instances drawn into the shadow map
};

class Renderer final : public RenderQueue {
public:
    // Creates the GL resources. Throws RenderError when a shader or framebuffer fails.
    explicit Renderer(const RenderSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const RenderSettings& settings() const { return _settings; }
    void SetSettings(const RenderSettings& settings);

    // Starts a frame drawn by `camera` into a viewport of the given size in pixels.
    void BeginFrame(const Camera& camera, int viewportWidth, int viewportHeight);
    void Submit(MeshKind kind, const glm::mat4& model, const Color& color, bool castShadow = true) override;
    void SubmitGlowing(MeshKind kind, const glm::mat4& model, const Color& color, const Color& glow,
                       bool castShadow = true) override;
    void SubmitOutline(MeshKind kind, const glm::mat4& model, const Color& color, float width) override;
    void SubmitSilhouette(MeshKind kind, const glm::mat4& model, const Color& color) override;
    void SubmitLine(const Vector3& from, const Vector3& to, const Color& color, float width = 0.08f) override;
    void SubmitBillboardBar(const BillboardBar& bar) override;
    void SubmitDecal(const Decal& decal) override;
    // Draws everything submitted since BeginFrame, and the live particles.
    void EndFrame();

    // Particles live across frames: emit any time, advance once per frame with game time.
    void EmitParticles(const ParticleBurst& burst) override { _particles.Emit(burst); }
    void UpdateParticles(float dt) { _particles.Update(dt); }
    ParticlePool& particles() { return _particles; }

    const Camera& camera() const { return _camera; }
    Vector2 viewportSize() const {
        return {static_cast<float>(_viewportWidth), static_cast<float>(_viewportHeight)};
    }
    // Counts of the last finished frame.
    const RenderStats& stats() const { return _stats; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 glow;  // rgb: glow colour, a: how far the shaded colour moves to it
    };
    struct OutlineInstance {
        glm::mat4 model;
        glm::vec4 colorWidth;  // rgb: colour, a: width in world units
    };
    struct DecalInstance {
        glm::vec4 positionRadius;
        glm::vec4 color;
        glm::vec4 rotationShape;  // cos, sin, shape seed, unused
    };
    struct OverlayVertex {
        Vector3 position;
        glm::vec4 color;
    };
    // A mesh uploaded once: its welded vertices and triangle indices.
    struct GpuMesh {
        std::uint32_t vertexBuffer = 0;
        std::uint32_t indexBuffer = 0;
        int indexCount = 0;
    };
    // A buffer refilled every frame, grown geometrically (bytes) so that steady frames keep it.
    struct StreamBuffer {
        std::uint32_t buffer = 0;
        std::size_t capacity = 0;
    };
    // One vertex layout: a mesh's corners with one list's instances.
    struct Layout {
        std::uint32_t vao = 0;
        const GpuMesh* mesh = nullptr;
    };
    // Mesh instances of one kind, casters first, and their layouts for the colour and shadow
    // passes.
    struct InstanceSet {
        std::vector<Instance> shadowOnly;  // casters outside the view whose shadow may reach into it
        std::vector<Instance> casters;
        std::vector<Instance> others;
        StreamBuffer buffer;
        Layout lit;               // the mesh, from the first of `casters`
        Layout shadow;            // the stand-in, from the first of `shadowOnly`
        std::size_t litBase = 0;  // where `lit` reads its first instance, bytes
        std::size_t size() const { return casters.size() + others.size(); }
    };
    struct MeshBatch {
        // The silhouetted figures' instances are kept apart: the colour pass marks the pixels
        // where they are what is seen.
        InstanceSet plain;
        InstanceSet silhouetted;
        // Outlines: a hull with smoothed normals, pushed out along them, back faces only.
        std::vector<OutlineInstance> outlines;
        // Silhouettes: drawn flat where something nearer hides them (the outline program at no
        // width).
        std::vector<OutlineInstance> silhouettes;
        StreamBuffer outlineInstances;
        StreamBuffer silhouetteInstances;
        GpuMesh mesh;
        GpuMesh standIn;         // a cheaper shape enclosing the mesh: shadows, stencil marks, silhouettes
        GpuMesh hull;            // the stand-in with smoothed normals, for outlines
        glm::vec4 bounds{0.0f};  // a sphere around mesh and stand-in: centre, radius
        glm::vec3 boxLow{0.0f};  // ... and the box around them
        glm::vec3 boxHigh{0.0f};
        Layout outline;      // hull with the outline instances
        Layout outlineMask;  // stand-in with the outline instances
        Layout silhouette;   // stand-in with the silhouette instances
    };
    struct Programs;

    void BuildLitPrograms();
    void CreateMeshes();
    void CreateShadowTarget();
    void DestroyShadowTarget();
    void ComputeLightMatrix();
    void AppendQuad(std::vector<OverlayVertex>& out, const Vector3& a, const Vector3& b, const Vector3& c,
                    const Vector3& d, const Color& color);
    // One instanced draw of `count` instances with `layout` (none when 0); returns `count`.
    int DrawInstances(const Layout& layout, std::size_t count);
    // The same per kind of `layout`, of `count(batch)` instances.
    template <typename Count>
    int DrawBatches(Layout MeshBatch::*layout, Count count);
    void BeginFlatShapes(std::uint32_t stencilFunc, std::uint32_t ref, std::uint32_t bits);
    void SubmitInstance(MeshBatch& batch, const Instance& instance, bool castShadow);
    void DropUnseenShadows();
    void DrawShadowPass();
    void DrawMeshes();
    void DrawSilhouettes();
    void DrawOutlines();
    void DrawDecals();
    void DrawOverlay();

    RenderSettings _settings;
    Camera _camera;
    int _viewportWidth = 1;
    int _viewportHeight = 1;
    bool _inFrame = false;
    RenderStats _stats;
    RenderStats _frameStats;

    std::unique_ptr<Programs> _programs;
    bool _litSoftShadows = true;  // what the lit programs were built for
    std::array<MeshBatch, MESH_KIND_COUNT> _batches;
    // The list the last mesh instance went to, and where it goes once silhouetted.
    std::vector<Instance>* _lastList = nullptr;
    std::vector<Instance>* _lastSilhouettedList = nullptr;
    // The side planes of the view and of the shadow map's box (a, b, c, d: inside where
    // a x + b y + c z + d >= 0).
    std::array<glm::vec4, 4> _viewPlanes{};
    std::array<glm::vec4, 4> _lightPlanes{};
    // The lowest point of anything seen this frame: no shadow lands below it.
    float _lowestReceiver = 0.0f;
    ParticlePool _particles;

    std::vector<DecalInstance> _decals;
    std::uint32_t _decalVao = 0;
    std::uint32_t _decalQuadBuffer = 0;
    StreamBuffer _decalInstances;

    std::vector<OverlayVertex> _lineVertices;
    std::vector<OverlayVertex> _barVertices;
    std::uint32_t _overlayVao = 0;
    StreamBuffer _overlayVertices;

    std::uint32_t _shadowFramebuffer = 0;
    std::uint32_t _shadowTexture = 0;
    int _shadowSize = 0;           // texels actually allocated
    int _requestedShadowSize = 0;  // what the settings asked for
    glm::mat4 _lightViewProjection{1.0f};
};

}  // namespace Platform
