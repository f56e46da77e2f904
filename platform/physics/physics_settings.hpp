#pragma once
// The physics settings asset "Physics" (assets/settings/Physics.json): layer names, the layer
// collision matrix, gravity and the global rule for whether queries hit triggers.
//
// Layers of this project (keep assets/settings/Physics.json and `BuiltInLayers` in step):
//   0 "Default"        level geometry that blocks sight lines (target selection casts its
//                      line-of-sight rays against this layer only)
//   1 "TransparentFX"  2 "Ignore Raycast" (left out of the default ray and sweep mask)
//   4 "Water"          5 "UI"
//   8 "Player"         the horde leader
//   9 "Ground"         walkable floor; the vomit blob turns into a pool on touching this layer
//  10 "Zombie"        11 "Enemy"
//  12 "Wall"           breakable walls and their damage points (not "Default": they must not
//                      hide targets behind them from the search)
//  13 "Projectile"     enemy shots (triggers)
//  14 "Vomit"          the vomit blob (a trigger flying through everything but the ground)
//
// Without the file the built-in table below is used. A file that cannot be read or holds bad
// values is a LoadError like any other data file's, raised by every use until it is mended.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/settings_asset.hpp"

namespace Platform {

struct PhysicsLayerName {
    std::int32_t layer = 0;
    std::string name;
    void VisitFields(FieldVisitor& visitor);
};

// Two layers (by name) whose colliders neither collide nor touch as triggers.
struct PhysicsLayerPair {
    std::string first;
    std::string second;
    void VisitFields(FieldVisitor& visitor);
};

class PhysicsSettings final : public SettingsAsset {
public:
    static constexpr std::string_view ASSET_NAME = "Physics";

    PhysicsSettings();

    // --- Settings fields ---------------------------------------------------------------------
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::vector<PhysicsLayerName> layers;             // defaults: `BuiltInLayers`
    std::vector<PhysicsLayerPair> ignoredCollisions;  // defaults: none

    void VisitFields(FieldVisitor& visitor) override;
    // Checks the table (layers in 0..31, names unique and non-empty, pairs naming known
    // layers) and builds the lookups. Throws LoadError naming the bad entry.
    void OnLoaded() override;

    // --- Lookups -----------------------------------------------------------------------------
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    PhysicsWorldSettings ToWorldSettings() const;

    // The loaded "Physics" asset, loading it on first use; the built-in table when there is no
    // file. Throws LoadError for a bad file.
    static const PhysicsSettings& Current();
    static std::span<const PhysicsLayerName> BuiltInLayers();

private:
    void Build();

    std::array<std::string, 32> _names{};
};

}  // namespace Platform
