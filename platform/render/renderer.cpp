#include "platform/render/renderer.hpp"

// [SECTION] Shaders
// [SECTION] GL helpers
// [SECTION] Set-up and tear-down
// [SECTION] Submission
// [SECTION] Drawing

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <string>

#include "platform/render/mesh_generation.hpp"
#include "platform/render/render_error.hpp"

namespace Platform {

// ---------------------------------------------------------------------------------------------
// [SECTION] Shaders

namespace {

// Lighting shared by meshes and decals, split between the stages. Every face is flat, so its
// normal, and with it all of the light but the shadow and the fog, is the same across the face:
// the vertex stage works that out once per corner and hands it on flat; the fragment stage adds
// only what varies over a face (shadow, floor checker, fog). Each stage's source follows the
// version line and the quality defines (see LitPrefix).
constexpr const char* LIGHTING_VERTEX = R"(
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
flat out vec3 vAmbient;     // the light every pixel of the face gets
flat out vec3 vDirect;      // what the sun adds where the face is not in shadow
flat out float vShadowBias; // steeper to the light, more depth bias
uniform mat4 uLightViewProjection;
// The light's projection is orthographic (w stays 1), so the shadow map's texture coordinates
// and depth are affine in the world position: worked out per corner, interpolated exactly.
vec3 ShadowMapPoint(vec4 world) {
    return (uLightViewProjection * world).xyz * 0.5 + 0.5;
}
void LightCorner(vec3 albedo, vec3 n) {
    float ndl = max(dot(n, uToLight), 0.0);
    vAmbient = albedo * mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vDirect = albedo * uLightColor * ndl;
    vShadowBias = 0.0006 + 0.0025 * (1.0 - ndl);
}
)";

constexpr const char* LIGHTING_FRAGMENT = R"(
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform int uShadowsOn;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec2 uGroundChecker;  // tile size, strength
flat in vec3 vAmbient;
flat in vec3 vDirect;
flat in float vShadowBias;
// `p` is the point in the shadow map's texture space (ShadowMapPoint).
float ShadowAt(vec3 p) {
    if (uShadowsOn == 0) return 1.0;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - vShadowBias;
#if SHADOW_TAPS == 1
    // One bilinear compare: a 2x2-texel edge.
    return texture(uShadowMap, vec3(p.xy, z));
#else
    // Four bilinear compares half a texel apart: a soft 3x3-texel edge for four lookups.
    float sum = 0.0;
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    return sum * 0.25;
#endif
}
// Highlights roll off instead of clipping to flat white.
vec3 SoftClip(vec3 c) {
    vec3 over = max(c - 0.75, 0.0);
    return min(c, 0.75 + over / (1.0 + over * 4.0));
}
// `ground` is 1 on upward faces at height 0: they get a faint checker, so that motion over a
// plain floor reads.
vec3 LitPixel(vec3 world, vec3 shadowPoint, float ground) {
    float tint = 1.0;
    if (ground > 0.5 && uGroundChecker.x > 0.0) {
        vec2 cell = floor(world.xz / uGroundChecker.x);
        tint += uGroundChecker.y * (mod(cell.x + cell.y, 2.0) * 2.0 - 1.0);
    }
    vec3 lit = SoftClip(tint * (vAmbient + vDirect * ShadowAt(shadowPoint)));
    float fog = clamp((distance(world, uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001),
                      0.0, 1.0);
    return mix(lit, uFogColor, fog);
}
)";

constexpr const char* MESH_VERTEX_MAIN = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iGlow;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vShadowPoint;
flat out vec4 vGlow;
flat out float vGround;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to scale: right for non-uniform scales.
    mat3 m = mat3(iModel);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cofactor * aNormal);
    LightCorner(aColor * iColor.rgb, n);
    vGround = n.y > 0.99 && abs(world.y) < 0.02 ? 1.0 : 0.0;
    vWorld = world.xyz;
    vGlow = iGlow;
    vShadowPoint = ShadowMapPoint(world);
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* MESH_FRAGMENT_MAIN = R"(
in vec3 vWorld;
in vec3 vShadowPoint;
flat in vec4 vGlow;
flat in float vGround;
out vec4 oColor;
void main() {
    oColor = vec4(mix(LitPixel(vWorld, vShadowPoint, vGround), vGlow.rgb, clamp(vGlow.a, 0.0, 1.0)), 1.0);
}
)";

// Depth only: the shadow map from the light, and stencil marks from the camera.
constexpr const char* SHADOW_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* SHADOW_FRAGMENT = R"(#version 330 core
void main() {}
)";

// The outline hull: the instance pushed out along its smoothed normals by the width (in world
// units whatever the instance's scale), drawn in one flat colour.
constexpr const char* OUTLINE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColorWidth;
uniform mat4 uViewProjection;
flat out vec3 vColor;
void main() {
    mat3 m = mat3(iModel);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = cofactor * aNormal;
    float len = length(n);
    vec3 world = (iModel * vec4(aPosition, 1.0)).xyz + (len > 0.0 ? n / len : vec3(0.0)) * iColorWidth.a;
    vColor = iColorWidth.rgb;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* OUTLINE_FRAGMENT = R"(#version 330 core
flat in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

constexpr const char* DECAL_VERTEX_MAIN = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionRadius;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iRotationShape;
uniform mat4 uViewProjection;
out vec2 vLocal;
flat out vec4 vColor;
flat out float vShape;
flat out float vStyle;
// The droplets of a splat (centre in the quad, radius), fixed by its shape seed: none for a
// round one.
flat out vec3 vDrop0;
flat out vec3 vDrop1;
flat out vec3 vDrop2;
out vec3 vWorld;
out vec3 vShadowPoint;
vec3 Drop(float i) {
    if (iRotationShape.w < 0.5) return vec3(0.0);
    float a = iRotationShape.z * 1.7 + i * 2.1;
    float size = 0.07 + 0.05 * fract(iRotationShape.z * 0.37 + i * 0.29);
    return vec3(vec2(cos(a), sin(a)) * (0.86 - size), size);
}
void main() {
    vec2 c = aCorner;
    vec2 r = vec2(c.x * iRotationShape.x - c.y * iRotationShape.y, c.x * iRotationShape.y + c.y * iRotationShape.x);
    vec3 world = vec3(iPositionRadius.x + r.x * iPositionRadius.w, iPositionRadius.y + 0.004,
                      iPositionRadius.z + r.y * iPositionRadius.w);
    vLocal = c;
    vColor = iColor;
    LightCorner(iColor.rgb, vec3(0.0, 1.0, 0.0));
    vShape = iRotationShape.z;
    vStyle = iRotationShape.w;
    vDrop0 = Drop(0.0);
    vDrop1 = Drop(1.0);
    vDrop2 = Drop(2.0);
    vWorld = world;
    vShadowPoint = ShadowMapPoint(vec4(world, 1.0));
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* DECAL_FRAGMENT_MAIN = R"(
in vec2 vLocal;
flat in vec4 vColor;
flat in float vShape;
flat in float vStyle;
flat in vec3 vDrop0;
flat in vec3 vDrop1;
flat in vec3 vDrop2;
in vec3 vWorld;
in vec3 vShadowPoint;
out vec4 oColor;
// A droplet's coverage at `p`: none at all for a radius of 0.
float Disc(vec2 p, vec3 drop) {
    return 1.0 - smoothstep(drop.z - 0.04, drop.z, distance(p, drop.xy));
}
void main() {
    // Round: a disc with a faint wobble. Splat: a lumpy blob with droplets. Drip: a streak.
    vec2 p = vStyle > 1.5 ? vec2(vLocal.x * 0.55, vLocal.y * 1.6) : vLocal;
    // Beyond the blob's widest edge (0.88) and the droplets' farthest reach (0.86) nothing is
    // painted: a software renderer then skips the shape and the light for the whole block.
    if (length(p) >= 0.88 && length(vLocal) >= 0.86) discard;
    float angle = atan(p.y, p.x);
    float wobble = vStyle < 0.5 ? 0.25 : 1.0;
    float edge = 0.70 + wobble * (0.12 * sin(angle * 5.0 + vShape) + 0.06 * sin(angle * 9.0 + vShape * 2.3));
    float blob = 1.0 - smoothstep(edge - 0.05, edge, length(p));
    blob = max(blob, max(Disc(vLocal, vDrop0), max(Disc(vLocal, vDrop1), Disc(vLocal, vDrop2))));
    float alpha = blob * vColor.a;
    if (alpha < 0.01) discard;
    oColor = vec4(LitPixel(vWorld, vShadowPoint, 0.0), alpha);  // splats keep their own colour: no checker
}
)";

constexpr const char* OVERLAY_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* OVERLAY_FRAGMENT = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// ---------------------------------------------------------------------------------------------
// [SECTION] GL helpers

// The compiler's or linker's message for a shader or program (`get` and `read` are the GL
// query pair for the kind of object).
template <typename Get, typename Read>
std::string InfoLog(GLuint object, Get get, Read read) {
    GLint length = 0;
    get(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    read(object, length, nullptr, log.data());
    return log;
}

GLuint CompileShader(GLenum stage, const std::string& source, const char* name) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        throw RenderError(std::string("shader ") + name + " does not compile: " + log);
    }
    return shader;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, const char* name) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = 0;
    try {
        fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        throw RenderError(std::string("shader program ") + name + " does not link: " + log);
    }
    return program;
}

// Attribute pointers take byte offsets disguised as pointers.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Re-specifies (orphans) the buffer and copies `count` parts into it back to back, growing
// the store geometrically so that steady frames never re-allocate it.
struct UploadPart {
    const void* data;
    std::size_t bytes;
};
template <typename Stream>
void Upload(Stream& stream, std::initializer_list<UploadPart> parts) {
    std::size_t total = 0;
    for (const UploadPart& p : parts) total += p.bytes;
    if (total == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    if (total > stream.capacity) stream.capacity = std::max(total, stream.capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
    std::size_t offset = 0;
    for (const UploadPart& p : parts) {
        if (p.bytes == 0) continue;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(p.bytes),
                        p.data);
        offset += p.bytes;
    }
}

// A buffer holding `bytes` of `data` for good.
GLuint StaticBuffer(GLenum target, const void* data, std::size_t bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

// One attribute of a record: its shader location, its floats and where they start.
struct Attribute {
    GLuint location;
    GLint floats;
    std::size_t offset;
};

// Points the bound VAO's `attributes` at records of `stride` bytes in `buffer`, advanced per
// vertex or, with `perInstance`, once per instance.
void BindRecords(GLuint buffer, std::size_t stride, bool perInstance,
                 std::initializer_list<Attribute> attributes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              Offset(a.offset));
        glVertexAttribDivisor(a.location, perInstance ? 1 : 0);
    }
}

void SetVec3(GLint location, const Vector3& v) { glUniform3f(location, v.x, v.y, v.z); }
void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }
glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// Program handles and their uniform locations.
struct Renderer::Programs {
    struct Lit {
        GLuint program = 0;
        GLint viewProjection = -1, lightViewProjection = -1, shadowMap = -1, shadowTexel = -1, shadowsOn = -1,
              toLight = -1, lightColor = -1, skyAmbient = -1, groundAmbient = -1, cameraPosition = -1,
              fogColor = -1, fogRange = -1, groundChecker = -1;
        void Locate() {
            auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
            viewProjection = at("uViewProjection");
            lightViewProjection = at("uLightViewProjection");
            shadowMap = at("uShadowMap");
            shadowTexel = at("uShadowTexel");
            shadowsOn = at("uShadowsOn");
            toLight = at("uToLight");
            lightColor = at("uLightColor");
            skyAmbient = at("uSkyAmbient");
            groundAmbient = at("uGroundAmbient");
            cameraPosition = at("uCameraPosition");
            fogColor = at("uFogColor");
            fogRange = at("uFogRange");
            groundChecker = at("uGroundChecker");
        }
    };
    // A program whose only uniform is its view-projection matrix.
    struct Unlit {
        GLuint program = 0;
        GLint viewProjection = -1;
        void Link(const char* vertex, const char* fragment, const char* name) {
            program = LinkProgram(vertex, fragment, name);
            viewProjection = glGetUniformLocation(program, "uViewProjection");
        }
        void Use(const glm::mat4& matrix) const {
            glUseProgram(program);
            glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(matrix));
        }
    };
    Lit mesh;
    Lit decal;
    Unlit shadow;
    Unlit overlay;
    Unlit outline;

    ~Programs() {
        for (const GLuint program :
             {mesh.program, decal.program, shadow.program, overlay.program, outline.program}) {
            glDeleteProgram(program);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Set-up and tear-down

void Renderer::BuildLitPrograms() {
    // The version line first, then the choices that are cheaper compiled in than branched on.
    const std::string prefix =
        std::string("#version 330 core\n#define SHADOW_TAPS ") + (_settings.softShadows ? "4" : "1") + "\n";
    auto link = [&](Programs::Lit& lit, const char* vertexMain, const char* fragmentMain, const char* name) {
        const GLuint program = LinkProgram(prefix + LIGHTING_VERTEX + vertexMain,
                                           prefix + LIGHTING_FRAGMENT + fragmentMain, name);
        glDeleteProgram(lit.program);
        lit.program = program;
        lit.Locate();
    };
    link(_programs->mesh, MESH_VERTEX_MAIN, MESH_FRAGMENT_MAIN, "mesh");
    link(_programs->decal, DECAL_VERTEX_MAIN, DECAL_FRAGMENT_MAIN, "decal");
    _litSoftShadows = _settings.softShadows;
}

Renderer::Renderer(const RenderSettings& settings) : _settings(settings) {
    if (glCreateShader == nullptr) {
        throw RenderError("the renderer needs a current OpenGL context with loaded functions");
    }
    _programs = std::make_unique<Programs>();
    BuildLitPrograms();
    _programs->shadow.Link(SHADOW_VERTEX, SHADOW_FRAGMENT, "shadow");
    _programs->overlay.Link(OVERLAY_VERTEX, OVERLAY_FRAGMENT, "overlay");
    _programs->outline.Link(OUTLINE_VERTEX, OUTLINE_FRAGMENT, "outline");

    CreateMeshes();

    // Decals: one unit quad, instanced.
    glGenVertexArrays(1, &_decalVao);
    glBindVertexArray(_decalVao);
    constexpr float CORNERS[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    _decalQuadBuffer = StaticBuffer(GL_ARRAY_BUFFER, CORNERS, sizeof(CORNERS));
    BindRecords(_decalQuadBuffer, 2 * sizeof(float), false, {{0, 2, 0}});
    glGenBuffers(1, &_decalInstances.buffer);
    BindRecords(_decalInstances.buffer, sizeof(DecalInstance), true,
                {{1, 4, offsetof(DecalInstance, positionRadius)},
                 {2, 4, offsetof(DecalInstance, color)},
                 {3, 4, offsetof(DecalInstance, rotationShape)}});

    // Lines and bars: plain coloured triangles built on the CPU.
    glGenVertexArrays(1, &_overlayVao);
    glBindVertexArray(_overlayVao);
    glGenBuffers(1, &_overlayVertices.buffer);
    BindRecords(_overlayVertices.buffer, sizeof(OverlayVertex), false,
                {{0, 3, offsetof(OverlayVertex, position)}, {1, 4, offsetof(OverlayVertex, color)}});
    glBindVertexArray(0);

    SetSettings(settings);
    _decals.reserve(1024);
    _lineVertices.reserve(256);
    _barVertices.reserve(1024);
}

Renderer::~Renderer() {
    for (MeshBatch& batch : _batches) {
        for (const GLuint buffer :
             {batch.mesh.vertexBuffer, batch.mesh.indexBuffer, batch.standIn.vertexBuffer,
              batch.standIn.indexBuffer, batch.hull.vertexBuffer, batch.hull.indexBuffer,
              batch.plain.buffer.buffer, batch.silhouetted.buffer.buffer, batch.outlineInstances.buffer,
              batch.silhouetteInstances.buffer}) {
            glDeleteBuffers(1, &buffer);
        }
        for (const Layout* layout :
             {&batch.plain.lit, &batch.plain.shadow, &batch.silhouetted.lit, &batch.silhouetted.shadow,
              &batch.outline, &batch.outlineMask, &batch.silhouette}) {
            glDeleteVertexArrays(1, &layout->vao);
        }
    }
    glDeleteBuffers(1, &_decalQuadBuffer);
    glDeleteBuffers(1, &_decalInstances.buffer);
    glDeleteVertexArrays(1, &_decalVao);
    glDeleteBuffers(1, &_overlayVertices.buffer);
    glDeleteVertexArrays(1, &_overlayVao);
    DestroyShadowTarget();
}

namespace {

// Per-instance model matrix (locations 3..6), colour (7) and, for lit instances, glow (8).
// `base` is where the first instance starts in the buffer, in bytes.
template <typename InstanceType>
void BindInstanceRecords(GLuint buffer, std::size_t base = 0) {
    static_assert(offsetof(InstanceType, model) == 0, "the matrix leads");
    constexpr std::size_t COLUMN = sizeof(glm::vec4);
    BindRecords(buffer, sizeof(InstanceType), true,
                {{3, 4, base},
                 {4, 4, base + COLUMN},
                 {5, 4, base + 2 * COLUMN},
                 {6, 4, base + 3 * COLUMN},
                 {7, 4, base + 4 * COLUMN}});
    if constexpr (sizeof(InstanceType) > 5 * COLUMN) {
        BindRecords(buffer, sizeof(InstanceType), true, {{8, 4, base + 5 * COLUMN}});
    }
}

// The left, right, bottom and top planes of a view-projection's clip volume.
std::array<glm::vec4, 4> SidePlanes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m
    return {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1]};
}

// The sphere of `bounds` (in model space: centre, radius) moved by `model`.
glm::vec4 WorldSphere(const glm::vec4& bounds, const glm::mat4& model) {
    const glm::vec4 centre = model * glm::vec4(glm::vec3(bounds), 1.0f);
    const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                            glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                            glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
    return {glm::vec3(centre), bounds.w * scale};
}

// Whether the segment from `from` to `to` grown by `radius` reaches inside all `planes`.
bool Inside(const std::array<glm::vec4, 4>& planes, const glm::vec3& from, const glm::vec3& to,
            float radius) {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        const float reach = -radius * glm::length(n);
        if (glm::dot(n, from) + p.w < reach && glm::dot(n, to) + p.w < reach) return false;
    }
    return true;
}

// Whether a sphere of `bounds` (in model space) moved by `model` and grown by `margin` reaches
// inside all `planes`.
bool Inside(const std::array<glm::vec4, 4>& planes, const glm::vec4& bounds, const glm::mat4& model,
            float margin) {
    const glm::vec4 sphere = WorldSphere(bounds, model);
    return Inside(planes, glm::vec3(sphere), glm::vec3(sphere), sphere.w + margin);
}

// The lowest world height of the box `lo`..`hi` (model space) moved by `model`.
float LowestPoint(const glm::vec3& lo, const glm::vec3& hi, const glm::mat4& model) {
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const glm::vec3 half = (hi - lo) * 0.5f;
    const float y = (model * glm::vec4(centre, 1.0f)).y;
    return y - std::abs(model[0].y) * half.x - std::abs(model[1].y) * half.y - std::abs(model[2].y) * half.z;
}

}  // namespace

void Renderer::CreateMeshes() {
    static_assert(sizeof(MeshVertex) == 9 * sizeof(float), "mesh vertices are packed floats");
    static_assert(sizeof(Instance) == 24 * sizeof(float), "instances are packed floats");
    static_assert(sizeof(OutlineInstance) == 20 * sizeof(float), "outline instances are packed floats");
    static_assert(offsetof(Instance, color) == 4 * sizeof(glm::vec4), "the colour follows the matrix");
    static_assert(offsetof(OutlineInstance, colorWidth) == 4 * sizeof(glm::vec4),
                  "the colour follows the matrix");
    auto upload = [](const IndexedMesh& mesh) {
        glBindVertexArray(0);  // a bound VAO would take the index buffer for its own
        return GpuMesh{
            StaticBuffer(GL_ARRAY_BUFFER, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex)),
            StaticBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(),
                         mesh.indices.size() * sizeof(std::uint32_t)),
            static_cast<int>(mesh.indices.size())};
    };
    // A VAO of `mesh`'s positions, normals and colours (locations 0..2) and the instances.
    auto layout = [](const GpuMesh& mesh, auto bindInstances, GLuint instances) {
        Layout result{0, &mesh};
        glGenVertexArrays(1, &result.vao);
        glBindVertexArray(result.vao);
        BindRecords(mesh.vertexBuffer, sizeof(MeshVertex), false,
                    {{0, 3, offsetof(MeshVertex, position)},
                     {1, 3, offsetof(MeshVertex, normal)},
                     {2, 3, offsetof(MeshVertex, color)}});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);  // recorded in the VAO
        bindInstances(instances, 0);
        return result;
    };
    for (std::size_t k = 0; k < _batches.size(); ++k) {
        MeshBatch& batch = _batches[k];
        const auto kind = static_cast<MeshKind>(k);
        // Indexed, so that the corners flat faces share are shaded once.
        const MeshData standIn = MeshGen::ShadowProxyForKind(kind);
        batch.mesh = upload(Weld(MeshGen::ForKind(kind)));
        batch.standIn = upload(Weld(standIn));
        batch.hull = upload(MeshGen::SmoothHull(standIn));
        const MeshData mesh = MeshGen::ForKind(kind);
        Vector3 lo(1e9f);
        Vector3 hi(-1e9f);
        for (const std::vector<MeshVertex>* vertices : {&mesh.vertices, &standIn.vertices}) {
            for (const MeshVertex& v : *vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
        }
        batch.bounds = glm::vec4((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
        batch.boxLow = lo;
        batch.boxHigh = hi;
        for (StreamBuffer* stream : {&batch.plain.buffer, &batch.silhouetted.buffer, &batch.outlineInstances,
                                     &batch.silhouetteInstances}) {
            glGenBuffers(1, &stream->buffer);
        }
        for (InstanceSet* set : {&batch.plain, &batch.silhouetted}) {
            set->lit = layout(batch.mesh, BindInstanceRecords<Instance>, set->buffer.buffer);
            set->shadow = layout(batch.standIn, BindInstanceRecords<Instance>, set->buffer.buffer);
        }
        batch.outline =
            layout(batch.hull, BindInstanceRecords<OutlineInstance>, batch.outlineInstances.buffer);
        batch.outlineMask =
            layout(batch.standIn, BindInstanceRecords<OutlineInstance>, batch.outlineInstances.buffer);
        batch.silhouette =
            layout(batch.standIn, BindInstanceRecords<OutlineInstance>, batch.silhouetteInstances.buffer);
        batch.plain.casters.reserve(64);
        batch.plain.others.reserve(64);
    }
    glBindVertexArray(0);
}

void Renderer::CreateShadowTarget() {
    DestroyShadowTarget();
    _shadowSize = std::clamp(_settings.shadowMapSize, 256, 8192);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) _shadowSize = std::min(_shadowSize, static_cast<int>(maxSize));
    glGenTextures(1, &_shadowTexture);
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowSize, _shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &_shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        DestroyShadowTarget();
        throw RenderError("the shadow map framebuffer is incomplete (status " + std::to_string(status) + ")");
    }
}

void Renderer::DestroyShadowTarget() {
    if (_shadowFramebuffer != 0) glDeleteFramebuffers(1, &_shadowFramebuffer);
    if (_shadowTexture != 0) glDeleteTextures(1, &_shadowTexture);
    _shadowFramebuffer = 0;
    _shadowTexture = 0;
    _shadowSize = 0;
}

void Renderer::SetSettings(const RenderSettings& settings) {
    _settings = settings;
    if (_settings.softShadows != _litSoftShadows) BuildLitPrograms();
    if (glm::length(_settings.lightDirection) < Math::EPSILON) _settings.lightDirection = Math::DOWN;
    _settings.shadowDistance = std::max(_settings.shadowDistance, 1.0f);
    _settings.shadowMapSize = std::clamp(settings.shadowMapSize, 256, 8192);
    if (!_settings.shadows) {
        DestroyShadowTarget();
        _requestedShadowSize = 0;
    } else if (_shadowTexture == 0 || _settings.shadowMapSize != _requestedShadowSize) {
        _requestedShadowSize = _settings.shadowMapSize;
        CreateShadowTarget();
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Submission

void Renderer::BeginFrame(const Camera& camera, int viewportWidth, int viewportHeight) {
    _camera = camera;
    _viewportWidth = std::max(viewportWidth, 1);
    _viewportHeight = std::max(viewportHeight, 1);
    for (MeshBatch& batch : _batches) {
        for (InstanceSet* set : {&batch.plain, &batch.silhouetted}) {
            set->shadowOnly.clear();
            set->casters.clear();
            set->others.clear();
        }
        batch.outlines.clear();
        batch.silhouettes.clear();
    }
    _decals.clear();
    _lineVertices.clear();
    _barVertices.clear();
    _lastList = nullptr;
    _lastSilhouettedList = nullptr;
    _frameStats = {};
    _lowestReceiver = std::numeric_limits<float>::infinity();
    _inFrame = true;
    _viewPlanes = SidePlanes(_camera.ViewProjection());
    if (_settings.shadows && _shadowFramebuffer != 0) {
        ComputeLightMatrix();
        _lightPlanes = SidePlanes(_lightViewProjection);
    }
}

void Renderer::Submit(MeshKind kind, const glm::mat4& model, const Color& color, bool castShadow) {
    const auto index = static_cast<std::size_t>(kind);
    if (!_inFrame || index >= _batches.size()) return;
    SubmitInstance(_batches[index], {model, ToVec4(color), glm::vec4(0.0f)}, castShadow);
}

void Renderer::SubmitGlowing(MeshKind kind, const glm::mat4& model, const Color& color, const Color& glow,
                             bool castShadow) {
    const auto index = static_cast<std::size_t>(kind);
    if (!_inFrame || index >= _batches.size()) return;
    SubmitInstance(_batches[index], {model, ToVec4(color), ToVec4(glow)}, castShadow);
}

void Renderer::SubmitInstance(MeshBatch& batch, const Instance& instance, bool castShadow) {
    _lastList = nullptr;
    if (!Inside(_viewPlanes, batch.bounds, instance.model, 0.0f)) {
        // The vertex stage of a software renderer is serial: what cannot be seen skips it.
        ++_frameStats.culled;
        if (castShadow && _settings.shadows && _shadowFramebuffer != 0 &&
            Inside(_lightPlanes, batch.bounds, instance.model, 0.0f)) {
            batch.plain.shadowOnly.push_back(instance);
        }
        return;
    }
    _lowestReceiver = std::min(_lowestReceiver, LowestPoint(batch.boxLow, batch.boxHigh, instance.model));
    _lastList = castShadow ? &batch.plain.casters : &batch.plain.others;
    _lastSilhouettedList = castShadow ? &batch.silhouetted.casters : &batch.silhouetted.others;
    _lastList->push_back(instance);
}

void Renderer::SubmitOutline(MeshKind kind, const glm::mat4& model, const Color& color, float width) {
    const auto index = static_cast<std::size_t>(kind);
    if (!_inFrame || index >= _batches.size() || !(width > 0.0f)) return;
    if (!Inside(_viewPlanes, _batches[index].bounds, model, std::min(width, 1.0f))) return;
    _batches[index].outlines.push_back({model, glm::vec4(color.r, color.g, color.b, std::min(width, 1.0f))});
}

void Renderer::SubmitSilhouette(MeshKind kind, const glm::mat4& model, const Color& color) {
    const auto index = static_cast<std::size_t>(kind);
    if (!_inFrame || index >= _batches.size()) return;
    MeshBatch& batch = _batches[index];
    if (!Inside(_viewPlanes, batch.bounds, model, 0.0f)) return;
    // No width: the outline program then draws the shape as it is.
    batch.silhouettes.push_back({model, glm::vec4(color.r, color.g, color.b, 0.0f)});
    // The figure's own instance moves to the silhouetted ones, which mark where it is seen.
    if (_lastList != nullptr && _lastList->back().model == model &&
        (_lastList == &batch.plain.casters || _lastList == &batch.plain.others)) {
        _lastSilhouettedList->push_back(_lastList->back());
        _lastList->pop_back();
    }
    _lastList = nullptr;
}

void Renderer::AppendQuad(std::vector<OverlayVertex>& out, const Vector3& a, const Vector3& b,
                          const Vector3& c, const Vector3& d, const Color& color) {
    const glm::vec4 colour = ToVec4(color);
    out.push_back({a, colour});
    out.push_back({b, colour});
    out.push_back({c, colour});
    out.push_back({a, colour});
    out.push_back({c, colour});
    out.push_back({d, colour});
}

void Renderer::SubmitLine(const Vector3& from, const Vector3& to, const Color& color, float width) {
    if (!_inFrame) return;
    const Vector3 along = to - from;
    if (glm::length(along) < Math::EPSILON) return;
    // Widen across the line as seen from the camera; a line pointing at the camera falls back to
    // the camera's right vector.
    const Vector3 toCamera = _camera.position - (from + to) * 0.5f;
    Vector3 side = glm::cross(along, toCamera);
    const float sideLength = glm::length(side);
    side = sideLength > Math::EPSILON ? side / sideLength : _camera.Right();
    side *= std::max(width, 0.0f) * 0.5f;
    AppendQuad(_lineVertices, from - side, to - side, to + side, from + side, color);
    ++_frameStats.lines;
}

void Renderer::SubmitBillboardBar(const BillboardBar& bar) {
    if (!_inFrame) return;
    const Vector3 right = _camera.Right();
    const Vector3 up = _camera.Up();
    const float halfW = std::max(bar.width, 0.0f) * 0.5f;
    const float halfH = std::max(bar.height, 0.0f) * 0.5f;
    const Vector3 left = bar.position - right * halfW;
    AppendQuad(_barVertices, left - up * halfH, left + up * halfH, bar.position + right * halfW + up * halfH,
               bar.position + right * halfW - up * halfH, bar.backColor);
    const float fill = Math::Clamp01(bar.fill);
    if (fill > 0.0f) {
        // The fill sits inside the background with a thin border.
        const float inset = std::min(halfH * 0.3f, halfW * 0.3f);
        const Vector3 start = left + right * inset;
        const Vector3 end = start + right * ((2.0f * (halfW - inset)) * fill);
        const float h = halfH - inset;
        AppendQuad(_barVertices, start - up * h, start + up * h, end + up * h, end - up * h, bar.fillColor);
    }
    ++_frameStats.bars;
}

void Renderer::SubmitDecal(const Decal& decal) {
    if (!_inFrame || decal.radius <= 0.0f) return;
    const float angle = decal.rotationDegrees * Math::DEG_TO_RAD;
    _lowestReceiver = std::min(_lowestReceiver, decal.position.y);
    _decals.push_back({glm::vec4(decal.position, decal.radius), ToVec4(decal.color),
                       glm::vec4(std::cos(angle), std::sin(angle), static_cast<float>(decal.shape % 997U),
                                 static_cast<float>(decal.style))});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Drawing

void Renderer::ComputeLightMatrix() {
    const Vector3 travel = glm::normalize(_settings.lightDirection);
    // The ground the camera sees: its screen corners and centre cast onto y = 0, kept within the
    // shadow distance; the light's box is fitted around them.
    const Vector2 size = viewportSize();
    const std::array<Vector2, 5> screen{{{0, 0}, {size.x, 0}, {0, size.y}, {size.x, size.y}, size * 0.5f}};
    Vector3 lo(1e9f);
    Vector3 hi(-1e9f);
    for (const Vector2& s : screen) {
        const Ray ray = _camera.ScreenPointToRay(s, size);
        float t = _settings.shadowDistance;
        if (ray.direction.y < -Math::EPSILON) t = std::min(t, -ray.origin.y / ray.direction.y);
        const Vector3 p = ray.origin + ray.direction * std::max(t, 0.0f);
        lo = glm::min(lo, Vector3(p.x, 0.0f, p.z));
        hi = glm::max(hi, Vector3(p.x, 0.0f, p.z));
    }
    Vector3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f + 4.0f;
    const Vector3 up = std::abs(travel.y) > 0.99f ? Math::FORWARD : Math::UP;
    const float depth = radius * 2.0f + 60.0f;
    // Snap the centre to whole shadow texels so that the shadows do not shimmer as the camera
    // glides.
    glm::mat4 view = glm::lookAtLH(Vector3(0.0f), travel, up);
    const float texel = (2.0f * radius) / static_cast<float>(std::max(_shadowSize, 1));
    glm::vec4 lightSpace = view * glm::vec4(centre, 1.0f);
    lightSpace.x = std::floor(lightSpace.x / texel) * texel;
    lightSpace.y = std::floor(lightSpace.y / texel) * texel;
    centre = Vector3(glm::inverse(view) * lightSpace);
    view = glm::lookAtLH(centre - travel * (depth * 0.5f), centre, up);
    const glm::mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, depth);
    _lightViewProjection = projection * view;
}

namespace {

// The stencil bit of the silhouetted figures' visible pixels; outlines use the others.
constexpr GLuint SILHOUETTE_BIT = 0x80;
constexpr GLuint OUTLINE_BITS = 0xFF;

}  // namespace

int Renderer::DrawInstances(const Layout& layout, std::size_t count) {
    if (count == 0) return 0;
    glBindVertexArray(layout.vao);
    glDrawElementsInstanced(GL_TRIANGLES, layout.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++_frameStats.drawCalls;
    return static_cast<int>(count);
}

template <typename Count>
int Renderer::DrawBatches(Layout MeshBatch::*layout, Count count) {
    int drawn = 0;
    for (MeshBatch& batch : _batches) drawn += DrawInstances(batch.*layout, count(batch));
    return drawn;
}

// Shapes drawn next are flat colours (the outline program) where the stencil's `bits` compare
// with `ref` by `stencilFunc`; the marks stay as they are.
void Renderer::BeginFlatShapes(std::uint32_t stencilFunc, std::uint32_t ref, std::uint32_t bits) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(stencilFunc, static_cast<GLint>(ref), bits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    _programs->outline.Use(_camera.ViewProjection());
}

void Renderer::DropUnseenShadows() {
    // A caster outside the view matters only where its shadow falls on something seen: on what
    // lies along the light from it, no lower than the lowest point seen.
    const Vector3 travel = glm::normalize(_settings.lightDirection);
    if (travel.y > -Math::EPSILON) return;  // a level light's shadows have no end
    for (MeshBatch& batch : _batches) {
        std::erase_if(batch.plain.shadowOnly, [&](const Instance& instance) {
            const glm::vec4 sphere = WorldSphere(batch.bounds, instance.model);
            const glm::vec3 centre(sphere);
            const float drop = std::max(sphere.y + sphere.w - _lowestReceiver, 0.0f) / -travel.y;
            return !Inside(_viewPlanes, centre, centre + travel * drop, sphere.w);
        });
    }
}

void Renderer::DrawShadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFramebuffer);
    glViewport(0, 0, _shadowSize, _shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    _programs->shadow.Use(_lightViewProjection);
    // Back faces write the depth: surfaces facing the light do not shadow themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    for (MeshBatch& batch : _batches) {
        for (const InstanceSet* set : {&batch.plain, &batch.silhouetted}) {
            _frameStats.shadowCasters +=
                DrawInstances(set->shadow, set->shadowOnly.size() + set->casters.size());
        }
    }
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

template <typename LitProgram>
void SetLighting(const LitProgram& p, const RenderSettings& s, const Camera& camera,
                 const glm::mat4& viewProjection, const glm::mat4& lightViewProjection, int shadowSize,
                 bool shadowsOn) {
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    glUniform1i(p.shadowMap, 0);
    const float texel = 1.0f / static_cast<float>(std::max(shadowSize, 1));
    glUniform2f(p.shadowTexel, texel, texel);
    glUniform1i(p.shadowsOn, shadowsOn ? 1 : 0);
    SetVec3(p.toLight, -glm::normalize(s.lightDirection));
    SetColor3(p.lightColor, s.lightColor);
    SetColor3(p.skyAmbient, s.skyAmbient);
    SetColor3(p.groundAmbient, s.groundAmbient);
    SetVec3(p.cameraPosition, camera.position);
    SetColor3(p.fogColor, s.fogColor);
    glUniform2f(p.fogRange, s.fogStart, s.fogEnd);
    glUniform2f(p.groundChecker, s.groundCheckerSize, s.groundCheckerStrength);
}

}  // namespace

void Renderer::DrawMeshes() {
    const bool shadowsOn = _settings.shadows && _shadowTexture != 0;
    glUseProgram(_programs->mesh.program);
    SetLighting(_programs->mesh, _settings, _camera, _camera.ViewProjection(), _lightViewProjection,
                _shadowSize, shadowsOn);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glEnable(GL_CULL_FACE);
    // Floors and walls (the levels build them from boxes and planes) go last: whatever stands on
    // or before them is already in the depth buffer, so they are not shaded under every actor
    // only to be painted over. Figures, the usual occluders, go first.
    using enum MeshKind;
    static constexpr std::array<MeshKind, MESH_KIND_COUNT> ORDER{Humanoid, Capsule, Sphere, Cylinder, Cone,
                                                                 Chunk,    Shard,   Box,    Plane};
    // Every instance leaves in the stencil whether it is what is seen: a silhouetted figure sets
    // the bit, anything nearer drawn after it clears it again.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(SILHOUETTE_BIT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const MeshKind kind : ORDER) {
        MeshBatch& batch = _batches[static_cast<std::size_t>(kind)];
        for (const InstanceSet* set : {&batch.plain, &batch.silhouetted}) {
            if (set->size() == 0) continue;
            glStencilFunc(GL_ALWAYS, set == &batch.silhouetted ? GLint{SILHOUETTE_BIT} : 0, SILHOUETTE_BIT);
            const int drawn = DrawInstances(set->lit, set->size());
            _frameStats.meshInstances += drawn;
            _frameStats.triangles += drawn * (batch.mesh.indexCount / 3);
        }
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
}

void Renderer::DrawSilhouettes() {
    bool any = false;
    for (const MeshBatch& batch : _batches) any = any || !batch.silhouettes.empty();
    if (!any) return;
    // The colour pass marked where silhouetted figures are what is seen. Their cheap stand-ins
    // (which enclose the figures) are drawn flat wherever something nearer covers them and no
    // silhouetted figure is seen: a figure never tints itself or another one of the horde.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    BeginFlatShapes(GL_EQUAL, 0, SILHOUETTE_BIT);
    glDepthFunc(GL_GREATER);
    _frameStats.silhouettes +=
        DrawBatches(&MeshBatch::silhouette, [](const MeshBatch& b) { return b.silhouettes.size(); });
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
}

void Renderer::DrawOutlines() {
    bool any = false;
    for (const MeshBatch& batch : _batches) any = any || !batch.outlines.empty();
    if (!any) return;
    auto outlines = [](const MeshBatch& b) { return b.outlines.size(); };
    // First the outlined figures' visible pixels are marked in the stencil buffer (no colour, no
    // depth writes); then the grown hulls are drawn only outside those marks, so each figure gets
    // one rim around its outside and none along the seams of its parts. Both use the shape's
    // cheap stand-in (the shadow proxy): its outer outline is the figure's.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(OUTLINE_BITS);
    glStencilFunc(GL_ALWAYS, OUTLINE_BITS, OUTLINE_BITS);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    _programs->shadow.Use(_camera.ViewProjection());
    // The marks ignore depth: a figure's rim is then never drawn across another outlined figure,
    // and the stand-in need not match the mesh's depth to mark it.
    glDisable(GL_DEPTH_TEST);
    DrawBatches(&MeshBatch::outlineMask, outlines);
    glEnable(GL_DEPTH_TEST);
    BeginFlatShapes(GL_NOTEQUAL, OUTLINE_BITS, OUTLINE_BITS);
    // Back faces of the grown hull: the rim never covers the figure's own front.
    glCullFace(GL_FRONT);
    _frameStats.outlines += DrawBatches(&MeshBatch::outline, outlines);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
}

void Renderer::DrawDecals() {
    if (_decals.empty()) return;
    Upload(_decalInstances, {{_decals.data(), _decals.size() * sizeof(DecalInstance)}});
    glUseProgram(_programs->decal.program);
    SetLighting(_programs->decal, _settings, _camera, _camera.ViewProjection(), _lightViewProjection,
                _shadowSize, _settings.shadows && _shadowTexture != 0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(_decalVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(_decals.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    ++_frameStats.drawCalls;
    _frameStats.decals = static_cast<int>(_decals.size());
}

void Renderer::DrawOverlay() {
    if (_lineVertices.empty() && _barVertices.empty()) return;
    Upload(_overlayVertices, {{_lineVertices.data(), _lineVertices.size() * sizeof(OverlayVertex)},
                              {_barVertices.data(), _barVertices.size() * sizeof(OverlayVertex)}});
    _programs->overlay.Use(_camera.ViewProjection());
    glBindVertexArray(_overlayVao);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!_lineVertices.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_lineVertices.size()));
        ++_frameStats.drawCalls;
    }
    if (!_barVertices.empty()) {
        // Bars read over everything, like the widgets they stand for.
        glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(_lineVertices.size()),
                     static_cast<GLsizei>(_barVertices.size()));
        ++_frameStats.drawCalls;
    }
}

void Renderer::EndFrame() {
    if (!_inFrame) return;
    _inFrame = false;

    // Particles are tumbling shards that cast no shadow.
    const std::span<const Particle> live = _particles.particles();
    MeshBatch& shards = _batches[static_cast<std::size_t>(MeshKind::Shard)];
    for (const Particle& p : live) {
        const float size = ParticlePool::SizeOf(p);
        if (size <= 0.0f) continue;
        glm::mat4 model = glm::translate(glm::mat4(1.0f), p.position);
        model = glm::rotate(model, p.age * 9.0f, p.spinAxis);
        model = glm::scale(model, Vector3(size));
        shards.plain.others.push_back({model, ToVec4(p.color), glm::vec4(0.0f)});
        _lowestReceiver = std::min(_lowestReceiver, LowestPoint(shards.boxLow, shards.boxHigh, model));
    }
    _frameStats.particles = static_cast<int>(live.size());
    if (_settings.shadows && _shadowFramebuffer != 0) DropUnseenShadows();

    for (MeshBatch& batch : _batches) {
        for (InstanceSet* set : {&batch.plain, &batch.silhouetted}) {
            Upload(set->buffer, {{set->shadowOnly.data(), set->shadowOnly.size() * sizeof(Instance)},
                                 {set->casters.data(), set->casters.size() * sizeof(Instance)},
                                 {set->others.data(), set->others.size() * sizeof(Instance)}});
            // The colour pass starts after the shadow-only casters; no base instance in this GL.
            const std::size_t base = set->shadowOnly.size() * sizeof(Instance);
            if (base != set->litBase) {
                set->litBase = base;
                glBindVertexArray(set->lit.vao);
                BindInstanceRecords<Instance>(set->buffer.buffer, base);
            }
        }
        Upload(batch.outlineInstances,
               {{batch.outlines.data(), batch.outlines.size() * sizeof(OutlineInstance)}});
        Upload(batch.silhouetteInstances,
               {{batch.silhouettes.data(), batch.silhouettes.size() * sizeof(OutlineInstance)}});
    }

    glFrontFace(GL_CW);  // the left-handed view turns outward faces clockwise on screen
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    if (_settings.shadows && _shadowFramebuffer != 0) DrawShadowPass();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _viewportWidth, _viewportHeight);
    glClearColor(_settings.clearColor.r, _settings.clearColor.g, _settings.clearColor.b, 1.0f);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    DrawMeshes();
    // A software renderer shades a frame's pixels on its threads only once the frame is handed
    // over: handing the meshes over here lets those threads shade them while this one sets up
    // the silhouettes, outlines, splats and bars.
    glFlush();
    DrawSilhouettes();
    DrawOutlines();
    DrawDecals();
    DrawOverlay();

    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CCW);
    _stats = _frameStats;
}

}  // namespace Platform
