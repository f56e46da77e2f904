#pragma once
// Low-poly meshes generated in code: pure functions, no GL.
//
// Every mesh is a flat-shaded triangle list: each triangle owns its three vertices, which all
// carry the triangle's unit normal, so faces read as crisp facets under a single light. The
// winding is fixed: for a triangle (a, b, c) the normal is normalize(cross(b - a, c - a)) and
// points out of the solid. Closed shapes (all but `Plane`) are watertight: every edge is shared
// by exactly two triangles that traverse it in opposite directions.
//
// Vertex colours are multiplied with the per-instance colour when drawn; plain shapes are white,
// the humanoid shades its parts so that a single tint still reads as head, body and limbs.
//
// Detail arguments out of their documented range throw std::invalid_argument.

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/mesh_kind.hpp"

namespace Platform {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector3 color;
};

struct MeshData {
    // Three consecutive vertices per triangle.
    std::vector<MeshVertex> vertices;

    std::size_t TriangleCount() const { return vertices.size() / 3; }
    // Appends `part` moved by `transform` (which must not mirror: normals are re-derived from the
    // moved corners) with its colours multiplied by `tint`.
    void Append(const MeshData& part, const glm::mat4& transform, const Vector3& tint = Vector3(1.0f));
};

// A mesh for indexed drawing: identical corners (same position, normal and colour) stored once.
// Flat shading keeps corners of different faces apart, but the two triangles of a flat quad
// share two corners, so boxes shrink from 36 to 24 vertices.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, in the original winding
};
IndexedMesh Weld(const MeshData& mesh);

namespace MeshGen {

// An axis-aligned box of the given size, centred on the origin. 12 triangles.
MeshData Box(const Vector3& size = Vector3(1.0f));
// A geodesic sphere of diameter 1: an icosahedron subdivided `subdivisions` times (0..5),
// 20 * 4^subdivisions triangles.
MeshData Icosphere(int subdivisions);
// A capsule of diameter 1 and total height 2 along +y: `segments` (3..64) around the axis,
// `capRings` (1..16) rings per hemisphere: 4 * segments * capRings triangles (both caps plus
// the straight wall between them).
MeshData Capsule(int segments, int capRings);
// A cylinder of diameter 1 and height 1 along +y, `segments` (3..128) around: 4 * segments
// triangles (wall quads plus both caps).
MeshData Cylinder(int segments);
// A cone with base diameter 1 at y = -0.5 and apex at y = 0.5: 2 * segments triangles (3..128).
MeshData Cone(int segments);
// A one-sided square of side 1 on y = 0 facing +y, split into `divisions` x `divisions` cells
// (1..64): 2 * divisions^2 triangles.
MeshData Plane(int divisions = 1);
// An octahedron of diameter 1. 8 triangles.
MeshData Octahedron();
// A blocky figure facing +z, feet on y = 0, about 1.8 tall: legs, hips, torso, arms, head and
// eyes (so its facing reads from above). Made of closed boxes.
MeshData Humanoid();
// An irregular closed fragment about one unit across, its shape fixed by `seed`.
MeshData FractureChunk(std::uint32_t seed);

// The mesh the renderer uses for `kind`.
MeshData ForKind(MeshKind kind);
// A cheaper closed stand-in with nearly the same silhouette, drawn into the shadow map instead
// of the full mesh (shadows are soft and coarse; the vertices saved are not).
MeshData ShadowProxyForKind(MeshKind kind);
// `mesh` with the corners that share a position merged and their normals averaged (weighted by
// the faces' areas), for pushing the surface out along its normals without opening cracks (the
// outline hull). Colours are dropped (white).
IndexedMesh SmoothHull(const MeshData& mesh);

}  // namespace MeshGen
}  // namespace Platform
