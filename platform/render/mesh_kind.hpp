#pragma once
// The built-in mesh shapes the renderer can draw, by the names data files use.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/scene/field_visitor.hpp"

namespace Platform {

// Every kind is generated in code (see mesh_generation.hpp) and drawn with one instanced draw
// call per kind and pass. Sizes in model space:
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1, centred
//   Capsule   diameter 1, total height 2, centred, axis along +y
//   Cylinder  diameter 1, height 1, centred, axis along +y
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Plane     1 x 1 on y = 0, facing +y (one-sided)
//   Humanoid  about 0.9 wide and 1.8 tall, feet at y = 0, facing +z
//   Chunk     an irregular wall fragment about 1 x 1 x 1, centred
//   Shard     a small octahedron of diameter 1 (particles)
enum class MeshKind : std::uint8_t {
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Cone,
    Plane,
    Humanoid,
    Chunk,
    Shard,
};

inline constexpr std::size_t MESH_KIND_COUNT = 9;

// The data-file name of a kind ("Box", "Humanoid", ...).
std::string_view MeshKindName(MeshKind kind);
// The kind of a data-file name (exact, case-sensitive), or nullopt.
std::optional<MeshKind> MeshKindFromName(std::string_view name);
// Names for the field loader, so a scene file names a kind and a bad name is a load error.
std::span<const EnumEntry> DescribeEnum(MeshKind);

}  // namespace Platform
