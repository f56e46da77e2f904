/*
 * Builds the engine's basic shapes as plain triangle lists, three vertices per triangle with one
 * flat normal, and turns such lists into indexed meshes. The generators compute corner positions
 * and pass them to `AddTriangle`, which derives the normal from the winding, so the order of the
 * corners alone decides which side is outside. `ForKind` and `ShadowProxyForKind` pick the shape
 * and its detail for a mesh kind. `Weld` shares vertices that are equal in every attribute and so
 * keeps hard edges, while `SmoothHull` shares them by position alone and averages the normals.
 */
#include "platform/render/mesh_generation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/random.hpp"

namespace Platform {

namespace {

void RequireRange(const char* what, int value, int min, int max) {
    if (value < min || value > max) {
        throw std::invalid_argument(std::string(what) + " must be in [" + std::to_string(min) + ", " +
                                    std::to_string(max) + "], got " + std::to_string(value));
    }
}

Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // A triangle without area has no direction; the fixed up vector avoids a division by zero that
    // would put NaN into the normal.
    return length > 0.0f ? n / length : Vector3(0.0f, 1.0f, 0.0f);
}

void AddTriangle(MeshData& mesh, const Vector3& a, const Vector3& b, const Vector3& c,
                 const Vector3& color = Vector3(1.0f)) {
    const Vector3 n = FaceNormal(a, b, c);
    mesh.vertices.push_back({a, n, color});
    mesh.vertices.push_back({b, n, color});
    mesh.vertices.push_back({c, n, color});
}

// A quad whose corners run a -> b -> c -> d with the outside on the side the winding rule picks.
void AddQuad(MeshData& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector3& color = Vector3(1.0f)) {
    // Splits along the a-c diagonal. If the four corners are not in one plane, as can happen in a
    // fracture chunk, the halves get different normals and the diagonal becomes an edge.
    AddTriangle(mesh, a, b, c, color);
    AddTriangle(mesh, a, c, d, color);
}

// The eight corners of a box, indexed by bits (x: 1, y: 2, z: 4; a set bit is the + side).
using BoxCorners = std::array<Vector3, 8>;

// Picks corners by index alone, so it also serves boxes whose corners were moved, as long as each
// stays on its own side.
void AddBoxFaces(MeshData& mesh, const BoxCorners& p, const Vector3& color = Vector3(1.0f)) {
    // Each face listed so that cross(b - a, c - a) points outward.
    AddQuad(mesh, p[1], p[3], p[7], p[5], color);  // +x
    AddQuad(mesh, p[0], p[4], p[6], p[2], color);  // -x
    AddQuad(mesh, p[2], p[6], p[7], p[3], color);  // +y
    AddQuad(mesh, p[0], p[1], p[5], p[4], color);  // -y
    AddQuad(mesh, p[4], p[5], p[7], p[6], color);  // +z
    AddQuad(mesh, p[0], p[2], p[3], p[1], color);  // -z
}

BoxCorners BoxCornersOf(const Vector3& centre, const Vector3& size) {
    BoxCorners corners{};
    const Vector3 h = size * 0.5f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i] = centre + Vector3((i & 1U) ? h.x : -h.x, (i & 2U) ? h.y : -h.y, (i & 4U) ? h.z : -h.z);
    }
    return corners;
}

// A point on a circle of radius `r` in the xz plane at angle index `i` of `segments`.
Vector3 Ring(int i, int segments, float r, float y) {
    // The modulo makes the point that closes the ring equal to the first down to the last bit:
    // with 12 segments, i = 12 gives angle 0 again, not a rounded full turn. `Weld` and
    // `SmoothHull` compare floats exactly and could otherwise leave a seam there.
    const float angle = 2.0f * Math::PI * static_cast<float>(i % segments) / static_cast<float>(segments);
    return {r * std::sin(angle), y, r * std::cos(angle)};
}

}  // namespace

// Normals are rebuilt from the moved corners instead of being transformed, which keeps them
// perpendicular under uneven scaling. The transform must not mirror, since that would reverse the
// winding and turn the normals inward. `part` must be a different mesh, because the loop reads its
// size while this one grows. Vertices left over after the last full triangle are ignored.
void MeshData::Append(const MeshData& part, const glm::mat4& transform, const Vector3& tint) {
    vertices.reserve(vertices.size() + part.vertices.size());
    for (std::size_t i = 0; i + 2 < part.vertices.size(); i += 3) {
        const Vector3 a = Vector3(transform * glm::vec4(part.vertices[i].position, 1.0f));
        const Vector3 b = Vector3(transform * glm::vec4(part.vertices[i + 1].position, 1.0f));
        const Vector3 c = Vector3(transform * glm::vec4(part.vertices[i + 2].position, 1.0f));
        const Vector3 n = FaceNormal(a, b, c);
        vertices.push_back({a, n, part.vertices[i].color * tint});
        vertices.push_back({b, n, part.vertices[i + 1].color * tint});
        vertices.push_back({c, n, part.vertices[i + 2].color * tint});
    }
}

// Keeps the order of the triangles: one index per input vertex, and vertices in order of first
// appearance. A unit box goes from 36 vertices to 24, four for each face, since corners shared by
// faces differ in their normals.
IndexedMesh Weld(const MeshData& mesh) {
    IndexedMesh out;
    out.indices.reserve(mesh.vertices.size());
    // Exact comparison is intended: corners generated from the same numbers weld, others stay.
    auto key = [](const MeshVertex& v) {
        return std::array<float, 9>{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                    v.normal.z,   v.color.x,    v.color.y,    v.color.z};
    };
    std::map<std::array<float, 9>, std::uint32_t> seen;
    for (const MeshVertex& v : mesh.vertices) {
        const auto [it, added] = seen.emplace(key(v), static_cast<std::uint32_t>(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        out.indices.push_back(it->second);
    }
    return out;
}

namespace MeshGen {

MeshData Box(const Vector3& size) {
    MeshData mesh;
    mesh.vertices.reserve(36);
    AddBoxFaces(mesh, BoxCornersOf(Vector3(0.0f), size));
    return mesh;
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each face into four per
// level, so 2 levels give 320 triangles and the limit of 5 gives 20480. The points stay on the
// unit sphere throughout; only the last step scales them to a radius of 0.5.
MeshData Icosphere(int subdivisions) {
    RequireRange("sphere subdivisions", subdivisions, 0, 5);
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> points{
        {-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
        {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1},
    };
    for (Vector3& p : points) p = glm::normalize(p);
    // Wound so that cross(b - a, c - a) points away from the centre.
    std::vector<std::array<std::uint32_t, 3>> faces{
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1},
    };
    for (int level = 0; level < subdivisions; ++level) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
        auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            // Neighbouring faces walk their common edge in opposite directions, so the key is
            // sorted to make both find the same midpoint. The first level thus adds 30 points, one
            // for each edge, rather than 60.
            const auto key = std::minmax(a, b);
            if (auto it = midpoints.find(key); it != midpoints.end()) return it->second;
            points.push_back(glm::normalize(points[a] + points[b]));
            const auto index = static_cast<std::uint32_t>(points.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const std::uint32_t ab = midpoint(f[0], f[1]);
            const std::uint32_t bc = midpoint(f[1], f[2]);
            const std::uint32_t ca = midpoint(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    MeshData mesh;
    mesh.vertices.reserve(faces.size() * 3);
    for (const auto& f : faces) {
        AddTriangle(mesh, points[f[0]] * 0.5f, points[f[1]] * 0.5f, points[f[2]] * 0.5f);
    }
    return mesh;
}

// Stacks rings of points from pole to pole, with a radius of 0.5 and y from -1 to 1. With 3 cap
// rings there are 8 rows: rows 0 to 3 form the top cap, rows 4 to 7 the bottom one, and the band
// between rows 3 and 4 is the wall.
MeshData Capsule(int segments, int capRings) {
    RequireRange("capsule segments", segments, 3, 64);
    RequireRange("capsule cap rings", capRings, 1, 16);
    constexpr float RADIUS = 0.5f;
    constexpr float HALF_WALL = 0.5f;  // the straight part spans y in [-0.5, 0.5]
    // Latitude rows from the top pole (row 0) to the bottom pole (row 2 * capRings + 1); rows
    // capRings and capRings + 1 are the two ends of the wall.
    const int rows = 2 * capRings + 2;
    auto rowRadiusAndHeight = [&](int row) -> std::pair<float, float> {
        if (row <= capRings) {
            const float theta = 0.5f * Math::PI * static_cast<float>(row) / static_cast<float>(capRings);
            return {RADIUS * std::sin(theta), HALF_WALL + RADIUS * std::cos(theta)};
        }
        // Counts from the bottom pole so that the lower cap mirrors the upper: with 8 rows, row 4
        // gives 3, a right angle and the full radius, and row 7 gives 0, the pole itself.
        const int fromBottom = rows - 1 - row;
        const float theta = 0.5f * Math::PI * static_cast<float>(fromBottom) / static_cast<float>(capRings);
        return {RADIUS * std::sin(theta), -HALF_WALL - RADIUS * std::cos(theta)};
    };
    MeshData mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(4 * segments * capRings * 3));
    for (int row = 0; row + 1 < rows; ++row) {
        const auto [r0, y0] = rowRadiusAndHeight(row);
        const auto [r1, y1] = rowRadiusAndHeight(row + 1);
        for (int i = 0; i < segments; ++i) {
            const Vector3 a0 = Ring(i, segments, r0, y0);
            const Vector3 b0 = Ring(i + 1, segments, r0, y0);
            const Vector3 a1 = Ring(i, segments, r1, y1);
            const Vector3 b1 = Ring(i + 1, segments, r1, y1);
            // A pole row has radius 0, so a quad there would include a triangle without area. One
            // cap ring or more means at least three bands, so no band touches both poles.
            if (row == 0) {
                AddTriangle(mesh, a0, a1, b1);  // top pole: a0 == b0
            } else if (row + 2 == rows) {
                AddTriangle(mesh, a0, a1, b0);  // bottom pole: a1 == b1
            } else {
                AddQuad(mesh, a0, a1, b1, b0);
            }
        }
    }
    return mesh;
}

MeshData Cylinder(int segments) {
    RequireRange("cylinder segments", segments, 3, 128);
    constexpr float R = 0.5f;
    MeshData mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(segments) * 12);
    const Vector3 top(0.0f, 0.5f, 0.0f);
    const Vector3 bottom(0.0f, -0.5f, 0.0f);
    for (int i = 0; i < segments; ++i) {
        const Vector3 a0 = Ring(i, segments, R, 0.5f);
        const Vector3 b0 = Ring(i + 1, segments, R, 0.5f);
        const Vector3 a1 = Ring(i, segments, R, -0.5f);
        const Vector3 b1 = Ring(i + 1, segments, R, -0.5f);
        AddQuad(mesh, a0, a1, b1, b0);
        AddTriangle(mesh, top, a0, b0);
        // The rim corners run the other way round than in the top cap, so that this face points
        // down.
        AddTriangle(mesh, bottom, b1, a1);
    }
    return mesh;
}

MeshData Cone(int segments) {
    RequireRange("cone segments", segments, 3, 128);
    constexpr float R = 0.5f;
    MeshData mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(segments) * 6);
    const Vector3 apex(0.0f, 0.5f, 0.0f);
    const Vector3 centre(0.0f, -0.5f, 0.0f);
    for (int i = 0; i < segments; ++i) {
        const Vector3 a = Ring(i, segments, R, -0.5f);
        const Vector3 b = Ring(i + 1, segments, R, -0.5f);
        AddTriangle(mesh, apex, a, b);
        AddTriangle(mesh, centre, b, a);
    }
    return mesh;
}

MeshData Plane(int divisions) {
    RequireRange("plane divisions", divisions, 1, 64);
    MeshData mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(divisions * divisions) * 6);
    const float step = 1.0f / static_cast<float>(divisions);
    for (int iz = 0; iz < divisions; ++iz) {
        for (int ix = 0; ix < divisions; ++ix) {
            const float x0 = -0.5f + step * static_cast<float>(ix);
            const float z0 = -0.5f + step * static_cast<float>(iz);
            const float x1 = x0 + step;
            const float z1 = z0 + step;
            // Going along z first and then x makes the normal +y; no triangle faces down.
            AddQuad(mesh, {x0, 0.0f, z0}, {x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0});
        }
    }
    return mesh;
}

MeshData Octahedron() {
    const std::array<Vector3, 6> p{{
        {0.5f, 0, 0},
        {-0.5f, 0, 0},
        {0, 0.5f, 0},
        {0, -0.5f, 0},
        {0, 0, 0.5f},
        {0, 0, -0.5f},
    }};
    MeshData mesh;
    mesh.vertices.reserve(24);
    // Four faces turn around the top corner in the order +z, +x, -z, -x; the four below take the
    // same edges in reverse so that they also face outward.
    AddTriangle(mesh, p[2], p[4], p[0]);
    AddTriangle(mesh, p[2], p[0], p[5]);
    AddTriangle(mesh, p[2], p[5], p[1]);
    AddTriangle(mesh, p[2], p[1], p[4]);
    AddTriangle(mesh, p[3], p[0], p[4]);
    AddTriangle(mesh, p[3], p[5], p[0]);
    AddTriangle(mesh, p[3], p[1], p[5]);
    AddTriangle(mesh, p[3], p[4], p[1]);
    return mesh;
}

MeshData Humanoid() {
    struct Part {
        Vector3 centre;
        Vector3 size;
        float shade;
    };
    // Shades give a single tint light head, mid body and darker legs; the eyes are near black.
    constexpr std::array<Part, 9> PARTS{{
        {{-0.16f, 0.40f, 0.0f}, {0.26f, 0.80f, 0.30f}, 0.55f},    // left leg
        {{0.16f, 0.40f, 0.0f}, {0.26f, 0.80f, 0.30f}, 0.55f},     // right leg
        {{0.0f, 0.86f, 0.0f}, {0.62f, 0.20f, 0.36f}, 0.65f},      // hips
        {{0.0f, 1.18f, 0.0f}, {0.70f, 0.50f, 0.40f}, 0.85f},      // torso
        {{-0.46f, 1.08f, 0.0f}, {0.20f, 0.68f, 0.24f}, 0.75f},    // left arm
        {{0.46f, 1.08f, 0.0f}, {0.20f, 0.68f, 0.24f}, 0.75f},     // right arm
        {{0.0f, 1.63f, 0.0f}, {0.42f, 0.38f, 0.40f}, 1.0f},       // head
        {{-0.10f, 1.68f, 0.215f}, {0.09f, 0.07f, 0.04f}, 0.08f},  // left eye
        {{0.10f, 1.68f, 0.215f}, {0.09f, 0.07f, 0.04f}, 0.08f},   // right eye
    }};
    // A face strictly inside another part is always behind that part's surface: leaving it out
    // changes no pixel and spares setting it up (a leg's top is drawn before the hips cover it).
    auto inside = [](const Vector3& p, const Part& part) {
        const Vector3 offset = glm::abs(p - part.centre);
        const Vector3 half = part.size * 0.5f;
        return offset.x < half.x && offset.y < half.y && offset.z < half.z;
    };
    MeshData mesh;
    mesh.vertices.reserve(PARTS.size() * 36);
    for (const Part& part : PARTS) {
        MeshData box;
        AddBoxFaces(box, BoxCornersOf(part.centre, part.size), Vector3(part.shade));
        for (std::size_t i = 0; i + 2 < box.vertices.size(); i += 3) {
            const auto corners = box.vertices.begin() + static_cast<std::ptrdiff_t>(i);
            // A box is convex: a triangle is inside it when its corners are.
            const bool hidden = std::ranges::any_of(PARTS, [&](const Part& other) {
                // One part must contain all three corners by itself. The legs end at y = 0.80
                // inside the hips, which span 0.76 to 0.96, so their top faces go; the hips'
                // underside stays because it is wider than either leg.
                return std::all_of(corners, corners + 3,
                                   [&](const MeshVertex& v) { return inside(v.position, other); });
            });
            if (!hidden) mesh.vertices.insert(mesh.vertices.end(), corners, corners + 3);
        }
    }
    return mesh;
}

MeshData FractureChunk(std::uint32_t seed) {
    // The seed is the only input, and the size is drawn before the corners, so one more draw in
    // between would change the shapes that existing seeds give.
    RandomGenerator random(0x9e3779b97f4a7c15ULL ^ seed);
    const Vector3 size(random.Range(0.7f, 1.0f), random.Range(0.7f, 1.0f), random.Range(0.6f, 1.0f));
    BoxCorners corners = BoxCornersOf(Vector3(0.0f), size);
    // Moving corners by less than a fifth of the smallest extent keeps every face turned out.
    const float jitter = 0.2f * std::min({size.x, size.y, size.z});
    for (Vector3& corner : corners) {
        corner += Vector3(random.Range(-jitter, jitter), random.Range(-jitter, jitter),
                          random.Range(-jitter, jitter));
    }
    MeshData mesh;
    mesh.vertices.reserve(36);
    AddBoxFaces(mesh, corners);
    return mesh;
}

MeshData ForKind(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            return Icosphere(2);
        case MeshKind::Capsule:
            return Capsule(12, 3);
        case MeshKind::Cylinder:
            return Cylinder(14);
        case MeshKind::Cone:
            return Cone(14);
        case MeshKind::Plane:
            return Plane(1);
        case MeshKind::Humanoid:
            return Humanoid();
        case MeshKind::Chunk:
            return FractureChunk(7);
        case MeshKind::Shard:
            return Octahedron();
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a case; a number
    // cast to the enum that matches no case ends up here.
    throw std::invalid_argument("unknown mesh kind " + std::to_string(static_cast<int>(kind)));
}

// Merges corners by position, whatever their normal or colour, and gives each the weighted average
// direction of its faces; the colour becomes white. At a box corner three faces count 90 degrees
// each, whether as one right angle or as two of 45, so the normal is the even diagonal.
IndexedMesh SmoothHull(const MeshData& mesh) {
    IndexedMesh out;
    out.indices.reserve(mesh.vertices.size());
    std::map<std::array<float, 3>, std::uint32_t> seen;
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
        const Vector3& a = mesh.vertices[i].position;
        const Vector3& b = mesh.vertices[i + 1].position;
        const Vector3& c = mesh.vertices[i + 2].position;
        // Each face counts by the angle it makes at the corner, so a flat side weighs the same
        // however it is split into triangles.
        const Vector3 normal = FaceNormal(a, b, c);
        const std::array<const Vector3*, 3> corners{&a, &b, &c};
        for (std::size_t k = 0; k < 3; ++k) {
            const Vector3& p = *corners[k];
            const Vector3 e1 = *corners[(k + 1) % 3] - p;
            const Vector3 e2 = *corners[(k + 2) % 3] - p;
            const float l1 = glm::length(e1);
            const float l2 = glm::length(e2);
            // Rounding can push the cosine just past 1, where `acos` returns NaN, hence the clamp.
            // A zero-length edge gives angle 0, so a triangle with two equal corners adds nothing.
            const float angle = l1 > 0.0f && l2 > 0.0f
                                    ? std::acos(std::clamp(glm::dot(e1, e2) / (l1 * l2), -1.0f, 1.0f))
                                    : 0.0f;
            const auto [it, added] = seen.emplace(std::array<float, 3>{p.x, p.y, p.z},
                                                  static_cast<std::uint32_t>(out.vertices.size()));
            if (added) out.vertices.push_back({p, Vector3(0.0f), Vector3(1.0f)});
            out.vertices[it->second].normal += normal * angle;
            out.indices.push_back(it->second);
        }
    }
    for (MeshVertex& v : out.vertices) {
        const float length = glm::length(v.normal);
        v.normal = length > 0.0f ? v.normal / length : Vector3(0.0f, 1.0f, 0.0f);
    }
    return out;
}

// Trades detail for fewer triangles: a sphere drops from 320 to 80 and a capsule from 144 to 32,
// at the same radius and height. Kinds without a case, such as the box, use the mesh `ForKind`
// gives, and an unknown one throws there.
MeshData ShadowProxyForKind(MeshKind kind) {
    switch (kind) {
        case MeshKind::Sphere:
            return Icosphere(1);
        case MeshKind::Capsule:
            return Capsule(8, 1);
        case MeshKind::Cylinder:
            return Cylinder(8);
        case MeshKind::Cone:
            return Cone(8);
        case MeshKind::Humanoid: {
            // Legs and hips, torso and arms, head: the figure's outline in three boxes.
            MeshData mesh;
            mesh.vertices.reserve(3 * 36);
            AddBoxFaces(mesh, BoxCornersOf({0.0f, 0.48f, 0.0f}, {0.58f, 0.96f, 0.34f}));
            // At 1.12 wide this box reaches the arms' outer sides at x = 0.56 and -0.56. It
            // overlaps the legs' box between y = 0.76 and 0.96 and meets the head at 1.44, so the
            // outline has no gaps.
            AddBoxFaces(mesh, BoxCornersOf({0.0f, 1.10f, 0.0f}, {1.12f, 0.68f, 0.40f}));
            AddBoxFaces(mesh, BoxCornersOf({0.0f, 1.63f, 0.0f}, {0.42f, 0.38f, 0.40f}));
            return mesh;
        }
        default:
            return ForKind(kind);
    }
}

}  // namespace MeshGen
}  // namespace Platform
