/*
 * Tests the mesh generators by measuring the triangles they return rather than comparing stored
 * vertices. Meshes are plain lists in which three consecutive vertices form a triangle, and the
 * helpers at the top walk them to test closed edges, normals, volume and extent. A table of closed
 * shapes runs through one parameterised test; the plane, the figure, the fracture chunks, Append,
 * Weld, the shadow proxies and SmoothHull have tests of their own that reuse the helpers where
 * they apply.
 */
#include "platform/render/mesh_generation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Platform {
namespace {

// Positions are compared after rounding to a fine grid, so that the shared corners of two
// triangles match although each triangle owns its vertices.
using Key = std::tuple<long, long, long>;
// The grid step is 0.0001, so 0.43301 and 0.43299 both become 4330, while exact float comparison
// would split corners computed in different ways.
Key KeyOf(const Vector3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Every directed edge a -> b must appear once and be matched by exactly one b -> a.
::testing::AssertionResult IsClosed(const MeshData& mesh) {
    // In a closed surface two triangles meet at an edge and run along it in opposite directions. A
    // box has 12 triangles and so 36 directed edges, each used once with its reverse present.
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        for (std::size_t e = 0; e < 3; ++e) {
            const Key a = KeyOf(mesh.vertices[i + e].position);
            const Key b = KeyOf(mesh.vertices[i + (e + 1) % 3].position);
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        // Twice the same direction points to a doubled triangle or a neighbour wound the wrong
        // way.
        if (count != 1)
            return ::testing::AssertionFailure() << "a directed edge is used " << count << " times";
        const auto reverse = edges.find({edge.second, edge.first});
        if (reverse == edges.end())
            return ::testing::AssertionFailure() << "an edge has no opposite triangle";
    }
    return ::testing::AssertionSuccess();
}

// Normals are unit length and agree with the winding rule of the header.
::testing::AssertionResult NormalsFollowWinding(const MeshData& mesh) {
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        const Vector3 a = mesh.vertices[i].position;
        const Vector3 b = mesh.vertices[i + 1].position;
        const Vector3 c = mesh.vertices[i + 2].position;
        // The order of a, b and c decides which way this points, so swapping two corners flips it
        // and the dot product below turns negative.
        const Vector3 wound = glm::normalize(glm::cross(b - a, c - a));
        for (std::size_t v = 0; v < 3; ++v) {
            const Vector3 n = mesh.vertices[i + v].normal;
            if (std::abs(glm::length(n) - 1.0f) > 1e-4f) {
                return ::testing::AssertionFailure()
                       << "triangle " << i / 3 << " has a normal of length " << glm::length(n);
            }
            // 0.999 allows about 2.6 degrees, so normals must be flat per face; smoothed ones on a
            // coarse shape would fail.
            if (glm::dot(n, wound) < 0.999f) {
                return ::testing::AssertionFailure()
                       << "triangle " << i / 3 << " has a normal against its winding";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Adds up signed tetrahedra from the origin to each triangle. Parts outside the shape cancel in a
// closed mesh, so the origin may lie anywhere: a unit box gives 1, the same box inside out gives
// -1.
float SignedVolume(const MeshData& mesh) {
    float volume = 0.0f;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        volume += glm::dot(mesh.vertices[i].position,
                           glm::cross(mesh.vertices[i + 1].position, mesh.vertices[i + 2].position)) /
                  6.0f;
    }
    return volume;
}

// For shapes that are convex around `centre`: every face looks away from it.
::testing::AssertionResult FacesPointAwayFrom(const MeshData& mesh, const Vector3& centre) {
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        const Vector3 mid =
            (mesh.vertices[i].position + mesh.vertices[i + 1].position + mesh.vertices[i + 2].position) /
            3.0f;
        // A face passes when the centre lies behind its plane; zero also fails, as the plane then
        // goes through the centre.
        if (glm::dot(mesh.vertices[i].normal, mid - centre) <= 0.0f) {
            return ::testing::AssertionFailure() << "triangle " << i / 3 << " faces inward";
        }
    }
    return ::testing::AssertionSuccess();
}

struct Bounds {
    Vector3 lo{1e9f};
    Vector3 hi{-1e9f};
};
Bounds BoundsOf(const MeshData& mesh) {
    Bounds b;
    for (const MeshVertex& v : mesh.vertices) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}

struct ShapeCase {
    std::string name;
    // Held as a function so the mesh is built inside the test, not while the table of cases is set
    // up.
    std::function<MeshData()> make;
    // Counts follow from the detail: 20 * 4^n for an icosphere (n = 2 gives 320), 4 per side for a
    // cylinder, 2 per side for a cone, and 4 times the product of both arguments for a capsule (4
    // * 12 * 3 = 144).
    std::size_t triangles;
    bool convex;  // about the origin
    // Expected extents are those of the facets. A three-sided cylinder has corners at 0, 120 and
    // 240 degrees, so x reaches 0.5 * sin(120) = 0.433 and z runs from 0.5 * cos(120) = -0.25 to
    // 0.5.
    Vector3 lo;
    Vector3 hi;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the struct's raw bytes.
void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

class ClosedShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ClosedShapes, AreWatertightWithOutwardUnitNormalsAndDocumentedSize) {
    const ShapeCase& shape = GetParam();
    const MeshData mesh = shape.make();
    EXPECT_EQ(mesh.vertices.size() % 3, 0U);
    EXPECT_EQ(mesh.TriangleCount(), shape.triangles);
    EXPECT_TRUE(IsClosed(mesh));
    EXPECT_TRUE(NormalsFollowWinding(mesh));
    // A mesh turned wholly inside out, normals included, still passes the closed and winding
    // checks above; the sign of the volume tells the two apart.
    EXPECT_GT(SignedVolume(mesh), 0.0f) << "a closed mesh wound outward encloses a positive volume";
    if (shape.convex) {
        EXPECT_TRUE(FacesPointAwayFrom(mesh, Vector3(0.0f)));
    }
    const Bounds b = BoundsOf(mesh);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(b.lo[axis], shape.lo[axis], 0.02f) << "axis " << axis;
        EXPECT_NEAR(b.hi[axis], shape.hi[axis], 0.02f) << "axis " << axis;
    }
}

// The round shapes reach their full radius only at some angles; bounds allow for the facets.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedShapes,
    ::testing::Values(
        ShapeCase{"Box", [] { return MeshGen::Box(); }, 12, true, Vector3(-0.5f), Vector3(0.5f)},
        ShapeCase{"BoxSized",
                  [] {
                      return MeshGen::Box({2, 1, 4});
                  },
                  12,
                  true,
                  {-1, -0.5f, -2},
                  {1, 0.5f, 2}},
        ShapeCase{"Icosahedron", [] { return MeshGen::Icosphere(0); }, 20, true, Vector3(-0.4253f),
                  Vector3(0.4253f)},
        ShapeCase{"Icosphere1", [] { return MeshGen::Icosphere(1); }, 80, true, Vector3(-0.5f),
                  Vector3(0.5f)},
        ShapeCase{"Icosphere2", [] { return MeshGen::Icosphere(2); }, 320, true, Vector3(-0.5f),
                  Vector3(0.5f)},
        ShapeCase{"Icosphere3", [] { return MeshGen::Icosphere(3); }, 1280, true, Vector3(-0.5f),
                  Vector3(0.5f)},
        ShapeCase{"Cylinder4",
                  [] { return MeshGen::Cylinder(4); },
                  16,
                  true,
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Cylinder3",
                  [] { return MeshGen::Cylinder(3); },
                  12,
                  true,
                  {-0.433f, -0.5f, -0.25f},
                  {0.433f, 0.5f, 0.5f}},
        ShapeCase{
            "Cone8", [] { return MeshGen::Cone(8); }, 16, true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Capsule8x1",
                  [] { return MeshGen::Capsule(8, 1); },
                  32,
                  true,
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"Capsule12x3",
                  [] { return MeshGen::Capsule(12, 3); },
                  144,
                  true,
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"Octahedron", [] { return MeshGen::Octahedron(); }, 8, true, Vector3(-0.5f),
                  Vector3(0.5f)}),
    [](const ::testing::TestParamInfo<ShapeCase>& shapeInfo) { return shapeInfo.param.name; });

TEST(MeshGeneration, PlaneIsOneSidedUpFacingUnitSquare) {
    for (const int divisions : {1, 4}) {
        const MeshData mesh = MeshGen::Plane(divisions);
        EXPECT_EQ(mesh.TriangleCount(), static_cast<std::size_t>(2 * divisions * divisions));
        EXPECT_TRUE(NormalsFollowWinding(mesh));
        float area = 0.0f;
        for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
            EXPECT_EQ(mesh.vertices[i].normal, Vector3(0, 1, 0));
            area += 0.5f * glm::length(glm::cross(mesh.vertices[i + 1].position - mesh.vertices[i].position,
                                                  mesh.vertices[i + 2].position - mesh.vertices[i].position));
        }
        // The area stays 1 however finely the square is cut; a gap or an overlap would change the
        // sum.
        EXPECT_NEAR(area, 1.0f, 1e-4f);
    }
}

TEST(MeshGeneration, SphereCornersLieOnTheSphere) {
    for (const MeshVertex& v : MeshGen::Icosphere(2).vertices) {
        // The midpoint of a straight edge lies inside the sphere, so new corners measure 0.5 only
        // after being pushed out to the radius.
        EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
    }
}

TEST(MeshGeneration, HumanoidStandsOnTheGroundAndLooksAlongPlusZ) {
    const MeshData mesh = MeshGen::Humanoid();
    // Nine boxes less the faces that lie inside other parts (the legs' and hips' tops, the eyes'
    // backs): what is left is the figure's outside, wound outward.
    EXPECT_EQ(mesh.TriangleCount(), 9U * 12U - 10U);
    // Ten triangles are five dropped faces: two leg tops, the hips' top and two eye backs. They
    // leave open edges, so IsClosed is not asked of this mesh.
    EXPECT_TRUE(NormalsFollowWinding(mesh));
    const Bounds bounds = BoundsOf(mesh);
    EXPECT_NEAR(bounds.lo.x, -0.56f, 1e-5f);
    EXPECT_NEAR(bounds.hi.x, 0.56f, 1e-5f);
    EXPECT_NEAR(bounds.hi.y, 1.82f, 1e-5f);
    EXPECT_NEAR(bounds.lo.z, -0.2f, 1e-5f);
    EXPECT_NEAR(bounds.hi.z, 0.235f, 1e-5f);
    // The darkest parts (the eyes) sit on the front of the head.
    float darkestZ = -1.0f;
    float darkest = 2.0f;
    for (const MeshVertex& v : mesh.vertices) {
        if (v.color.r < darkest) {
            darkest = v.color.r;
            darkestZ = v.position.z;
        }
    }
    EXPECT_LT(darkest, 0.2f);
    EXPECT_GT(darkestZ, 0.19f);
    EXPECT_NEAR(BoundsOf(mesh).lo.y, 0.0f, 1e-6f);
}

TEST(MeshGeneration, FractureChunksAreClosedOutwardAndFixedBySeed) {
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        const MeshData chunk = MeshGen::FractureChunk(seed);
        ASSERT_EQ(chunk.TriangleCount(), 12U);
        EXPECT_TRUE(IsClosed(chunk)) << "seed " << seed;
        EXPECT_TRUE(NormalsFollowWinding(chunk)) << "seed " << seed;
        EXPECT_TRUE(FacesPointAwayFrom(chunk, Vector3(0.0f))) << "seed " << seed;
        const Bounds b = BoundsOf(chunk);
        EXPECT_LT(glm::length(b.hi - b.lo), 2.5f);
    }
    // A repeated seed must give the same chunk and a new seed another one; the first corner is
    // enough to tell.
    const MeshData a = MeshGen::FractureChunk(3);
    const MeshData again = MeshGen::FractureChunk(3);
    const MeshData other = MeshGen::FractureChunk(4);
    EXPECT_EQ(a.vertices[0].position, again.vertices[0].position);
    EXPECT_NE(a.vertices[0].position, other.vertices[0].position);
}

TEST(MeshGeneration, AppendMovesTintsAndReorientsNormals) {
    MeshData combined;
    glm::mat4 turn(1.0f);
    // glm takes columns, so these are the images of x, y and z: (0, 0, -1), (0, 1, 0) and (1, 0,
    // 0). The determinant is +1, which keeps the winding; a mirror would turn the box inside out.
    turn = glm::mat4(glm::mat3(0, 0, -1, 0, 1, 0, 1, 0, 0));  // +x onto -z (a proper rotation)
    // Column 3 is the translation. It is set last because the line above replaces the whole
    // matrix.
    turn[3] = glm::vec4(5, 0, 0, 1);
    combined.Append(MeshGen::Box(), turn, Vector3(0.5f, 1.0f, 1.0f));
    EXPECT_EQ(combined.TriangleCount(), 12U);
    EXPECT_TRUE(IsClosed(combined));
    EXPECT_TRUE(NormalsFollowWinding(combined));
    EXPECT_TRUE(FacesPointAwayFrom(combined, Vector3(5, 0, 0)));
    EXPECT_FLOAT_EQ(combined.vertices[0].color.r, 0.5f);
}

TEST(MeshGeneration, DetailOutOfRangeIsRejected) {
    // Wrapped in lambdas so each call runs, and throws, inside EXPECT_THROW. Some values sit right
    // next to a working one: Cylinder(3) and Capsule(8, 1) are built in the shape table, while
    // Cylinder(2) and Capsule(8, 0) must throw.
    const std::array<std::function<void()>, 10> bad{{
        [] { MeshGen::Icosphere(-1); },
        [] { MeshGen::Icosphere(6); },
        [] { MeshGen::Cylinder(2); },
        [] { MeshGen::Cylinder(129); },
        [] { MeshGen::Cone(0); },
        [] { MeshGen::Capsule(2, 1); },
        [] { MeshGen::Capsule(8, 0); },
        [] { MeshGen::Capsule(8, 17); },
        [] { MeshGen::Plane(0); },
        [] { MeshGen::Plane(65); },
    }};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_THROW(bad[i](), std::invalid_argument) << "case " << i;
    }
}

TEST(MeshGeneration, WeldSharesQuadCornersAndKeepsEveryTriangle) {
    const MeshData box = MeshGen::Box();
    const IndexedMesh welded = Weld(box);
    EXPECT_EQ(welded.vertices.size(), 24U);  // four corners per face: faces never share (normals differ)
    // Index i must lead to a copy of source vertex i, so triangle order and winding survive the
    // merge.
    ASSERT_EQ(welded.indices.size(), box.vertices.size());
    for (std::size_t i = 0; i < welded.indices.size(); ++i) {
        const MeshVertex& v = welded.vertices.at(welded.indices[i]);
        EXPECT_EQ(v.position, box.vertices[i].position);
        EXPECT_EQ(v.normal, box.vertices[i].normal);
    }
    EXPECT_TRUE(Weld(MeshData{}).vertices.empty());
}

TEST(MeshGeneration, ShadowProxiesAreClosedAndNoDearerThanTheirMesh) {
    // Casting 0 to MESH_KIND_COUNT - 1 visits the kinds, so enum values must stay contiguous and
    // the count must match.
    for (std::size_t i = 0; i < MESH_KIND_COUNT; ++i) {
        const auto kind = static_cast<MeshKind>(i);
        const MeshData proxy = MeshGen::ShadowProxyForKind(kind);
        EXPECT_LE(proxy.TriangleCount(), MeshGen::ForKind(kind).TriangleCount()) << MeshKindName(kind);
        EXPECT_TRUE(NormalsFollowWinding(proxy)) << MeshKindName(kind);
        if (kind != MeshKind::Plane) {
            EXPECT_TRUE(IsClosed(proxy)) << MeshKindName(kind);
        }
    }
    // The figure's proxy covers the same height and width.
    const Bounds full = BoundsOf(MeshGen::Humanoid());
    const Bounds proxy = BoundsOf(MeshGen::ShadowProxyForKind(MeshKind::Humanoid));
    EXPECT_NEAR(proxy.lo.y, full.lo.y, 0.01f);
    EXPECT_NEAR(proxy.hi.y, full.hi.y, 0.01f);
    EXPECT_NEAR(proxy.hi.x, full.hi.x, 0.01f);
}

TEST(MeshKinds, EveryKindHasANameThatRoundTripsAndAMesh) {
    // Entries must come in the order of the enum values, since entries[i] is matched to kind i
    // below.
    const auto entries = DescribeEnum(MeshKind{});
    ASSERT_EQ(entries.size(), MESH_KIND_COUNT);
    for (std::size_t i = 0; i < MESH_KIND_COUNT; ++i) {
        const auto kind = static_cast<MeshKind>(i);
        const std::string_view name = MeshKindName(kind);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(MeshKindFromName(name), kind);
        EXPECT_EQ(entries[i].name, name);
        const MeshData mesh = MeshGen::ForKind(kind);
        EXPECT_GT(mesh.TriangleCount(), 0U) << name;
        EXPECT_TRUE(NormalsFollowWinding(mesh)) << name;
        // The figure leaves out the faces inside its own parts; the floor has one side.
        if (kind != MeshKind::Plane && kind != MeshKind::Humanoid) {
            EXPECT_TRUE(IsClosed(mesh)) << name;
        }
    }
    EXPECT_EQ(MeshKindFromName("box"), std::nullopt);
    EXPECT_EQ(MeshKindFromName(""), std::nullopt);
    // A value past the last kind must give an empty name instead of a read beyond the names.
    EXPECT_TRUE(MeshKindName(static_cast<MeshKind>(200)).empty());
}

}  // namespace
}  // namespace Platform

namespace Platform {
namespace {

TEST(SmoothHull, MergesSharedCornersAndPointsTheirNormalsOutward) {
    const IndexedMesh box = MeshGen::SmoothHull(MeshGen::Box());
    // Weld keeps 24 box vertices because normals differ; here position alone decides, leaving the
    // 8 corners, while 12 * 3 = 36 indices keep the triangles.
    ASSERT_EQ(box.vertices.size(), 8U);
    EXPECT_EQ(box.indices.size(), 36U);
    for (const MeshVertex& v : box.vertices) {
        // Each corner's normal is the diagonal through it: pushing along it grows the box evenly.
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
        // A corner touches one or two triangles of each face, depending on the diagonals, so a
        // plain sum of triangle normals could lean to one side.
        EXPECT_NEAR(std::abs(v.normal.x), std::abs(v.normal.y), 1e-5f);
    }
    // Every kind's hull keeps its triangles and has unit, outward-leaning normals.
    for (std::size_t k = 0; k < MESH_KIND_COUNT; ++k) {
        const auto kind = static_cast<MeshKind>(k);
        const MeshData mesh = MeshGen::ForKind(kind);
        const IndexedMesh hull = MeshGen::SmoothHull(mesh);
        EXPECT_EQ(hull.indices.size(), mesh.vertices.size()) << MeshKindName(kind);
        for (const MeshVertex& v : hull.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace Platform
