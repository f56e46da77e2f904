/*
 * One constant table pairs mesh kinds with their data-file names and serves lookups in both
 * directions as well as the field loader.
 */
#include "platform/render/mesh_kind.hpp"

#include <array>

namespace Platform {

namespace {

// Rows must stay in enum order: MeshKindName uses the kind's numeric value as the row index, while
// MeshKindFromName searches the names and reads the value stored beside the match.
constexpr std::array<EnumEntry, MESH_KIND_COUNT> ENTRIES{{
    {"Box", static_cast<std::int64_t>(MeshKind::Box)},
    {"Sphere", static_cast<std::int64_t>(MeshKind::Sphere)},
    {"Capsule", static_cast<std::int64_t>(MeshKind::Capsule)},
    {"Cylinder", static_cast<std::int64_t>(MeshKind::Cylinder)},
    {"Cone", static_cast<std::int64_t>(MeshKind::Cone)},
    {"Plane", static_cast<std::int64_t>(MeshKind::Plane)},
    {"Humanoid", static_cast<std::int64_t>(MeshKind::Humanoid)},
    {"Chunk", static_cast<std::int64_t>(MeshKind::Chunk)},
    {"Shard", static_cast<std::int64_t>(MeshKind::Shard)},
}};

}  // namespace

std::string_view MeshKindName(MeshKind kind) {
    // A value past the table, such as 9 cast to MeshKind, yields an empty view.
    const auto index = static_cast<std::size_t>(kind);
    return index < ENTRIES.size() ? ENTRIES[index].name : std::string_view{};
}

std::optional<MeshKind> MeshKindFromName(std::string_view name) {
    for (const EnumEntry& entry : ENTRIES) {
        if (entry.name == name) return static_cast<MeshKind>(entry.value);
    }
    return std::nullopt;
}

std::span<const EnumEntry> DescribeEnum(MeshKind) { return ENTRIES; }

}  // namespace Platform
