#pragma once
// Physics layers (0..31) and masks of them.
//
// Every game object is on one layer; queries and collisions filter by a mask, a 32-bit set of
// layers (bit i set: layer i is in the mask). Layer names come from the physics settings asset
// ("Physics", assets/settings/Physics.json); see PhysicsSettings for the table.
//
// In data files a mask is a record holding its bits: {"value": 512} is the mask of layer 9.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Platform {

class FieldVisitor;

struct LayerMask {
    std::int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::int32_t bits) : value(bits) {}    // NOLINT(google-explicit-constructor)
    constexpr operator std::int32_t() const { return value; }  // NOLINT(google-explicit-constructor)

    // True when `layer` (0..31) is in the mask; false for any other number.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 &&
               (static_cast<std::uint32_t>(value) & (1u << static_cast<unsigned>(layer))) != 0;
    }
    constexpr std::uint32_t bits() const { return static_cast<std::uint32_t>(value); }

    // The mask of the named layers. Unknown names add nothing.
    static std::int32_t GetMask(std::initializer_list<std::string_view> layerNames);
    template <typename... Names>
    static std::int32_t GetMask(const Names&... layerNames) {
        return GetMask({std::string_view(layerNames)...});
    }
    // The number of the named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view layerName);
    // The name of a layer, or empty text for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);

    void VisitFields(FieldVisitor& visitor);

    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

}  // namespace Platform
