/*
 * Turns the project's physics settings into lookups and into the settings a physics world starts
 * from. A settings object starts with the built-in layer table; OnLoaded checks the table a file
 * brought and then rebuilds the name array that NameToLayer and LayerToName read. Current hands
 * out the one loaded asset and falls back to the built-in values, and the static LayerMask
 * functions go through it on each call. ToWorldSettings resolves layer names to numbers once, so a
 * world made earlier does not follow later changes here.
 */
#include "platform/physics/physics_settings.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/physics/layer_mask.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"

ZH_REGISTER_TYPE(Platform::PhysicsSettings, "PhysicsSettings")

namespace Platform {

namespace {

// Layers 3, 6, 7 and 15 to 31 have no entry and stay unnamed: NameToLayer cannot find them, though
// colliders may still use the numbers.
const PhysicsLayerName BUILT_IN_LAYERS[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},
    {5, "UI"},      {8, "Player"},        {9, "Ground"},         {10, "Zombie"},
    {11, "Enemy"},  {12, "Wall"},         {13, "Projectile"},    {14, "Vomit"},
};

// LayerToName returns a reference, so its answer for an out-of-range layer must be an object that
// outlives the call.
const std::string NO_NAME;

// Gives the LoadErrors raised in OnLoaded the path to show.
std::string SettingsFile() {
    return Detail::DisplayPath(Detail::AssetFile("settings", PhysicsSettings::ASSET_NAME));
}

}  // namespace

void PhysicsLayerName::VisitFields(FieldVisitor& visitor) {
    visitor.Field("layer", layer);
    visitor.Field("name", name);
}

void PhysicsLayerPair::VisitFields(FieldVisitor& visitor) {
    visitor.Field("first", first);
    visitor.Field("second", second);
}

// Build runs here too, so that an object that never sees OnLoaded, such as the fallback in
// Current, answers name lookups.
PhysicsSettings::PhysicsSettings() {
    layers.assign(std::begin(BUILT_IN_LAYERS), std::end(BUILT_IN_LAYERS));
    Build();
}

// OnLoaded reports errors under these same field names, so renaming a field here means renaming it
// there.
void PhysicsSettings::VisitFields(FieldVisitor& visitor) {
    SettingsAsset::VisitFields(visitor);
    visitor.Field("gravity", gravity);
    visitor.Field("queriesHitTriggers", queriesHitTriggers);
    visitor.Field("layers", layers);
    visitor.Field("ignoredCollisions", ignoredCollisions);
}

// Stops at the first bad entry. If it throws before Build, the name array still holds what the
// last Build put there.
void PhysicsSettings::OnLoaded() {
    const std::string file = SettingsFile();
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        throw LoadError(file, "", "PhysicsSettings", "gravity", "expected finite numbers");
    }
    // Since a repeated or out-of-range number throws, at most 32 entries get through, which bounds
    // the pairwise name comparison below.
    std::array<bool, 32> taken{};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const PhysicsLayerName& entry = layers[i];
        const std::string field = "layers[" + std::to_string(i) + "]";
        if (entry.layer < 0 || entry.layer >= 32) {
            throw LoadError(file, "", "PhysicsSettings", field,
                            "layer " + std::to_string(entry.layer) + " is outside 0..31");
        }
        if (entry.name.empty()) throw LoadError(file, "", "PhysicsSettings", field, "a layer needs a name");
        if (taken[static_cast<std::size_t>(entry.layer)]) {
            throw LoadError(file, "", "PhysicsSettings", field,
                            "layer " + std::to_string(entry.layer) + " is named twice");
        }
        taken[static_cast<std::size_t>(entry.layer)] = true;
        for (std::size_t j = 0; j < i; ++j) {
            if (layers[j].name == entry.name) {
                throw LoadError(file, "", "PhysicsSettings", field,
                                "the name \"" + entry.name + "\" is used twice");
            }
        }
    }
    // Must come before the pairs are checked: NameToLayer reads the array that Build fills, not
    // the layers list.
    Build();
    for (std::size_t i = 0; i < ignoredCollisions.size(); ++i) {
        const PhysicsLayerPair& pair = ignoredCollisions[i];
        for (const std::string* name : {&pair.first, &pair.second}) {
            if (NameToLayer(*name) < 0) {
                throw LoadError(file, "", "PhysicsSettings", "ignoredCollisions[" + std::to_string(i) + "]",
                                "unknown layer \"" + *name + "\"");
            }
        }
    }
}

// Clears every slot first, so that names from an earlier table do not survive. The range test
// keeps the index valid even for a table that OnLoaded has not checked.
void PhysicsSettings::Build() {
    _names.fill(std::string{});
    for (const PhysicsLayerName& entry : layers) {
        if (entry.layer >= 0 && entry.layer < 32) _names[static_cast<std::size_t>(entry.layer)] = entry.name;
    }
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // gap, layer 3 in the built-in table.
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < _names.size(); ++i) {
        if (_names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// The reference points into this object and changes its text when Build runs again.
const std::string& PhysicsSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= 32) return NO_NAME;
    return _names[static_cast<std::size_t>(layer)];
}

PhysicsWorldSettings PhysicsSettings::ToWorldSettings() const {
    PhysicsWorldSettings settings;
    settings.gravity = gravity;
    settings.queriesHitTriggers = queriesHitTriggers;
    for (const PhysicsLayerPair& pair : ignoredCollisions) {
        const int a = NameToLayer(pair.first);
        const int b = NameToLayer(pair.second);
        // OnLoaded rejects unknown names, but pairs put in by code may hold some; -1 must not
        // reach the shifts below.
        if (a < 0 || b < 0) continue;
        // The matrix is symmetric, so each pair sets a bit in both rows: Player (8) with Vomit
        // (14) sets bit 14 in row 8 and bit 8 in row 14.
        settings.ignoredLayerPairs[static_cast<std::size_t>(a)] |= 1u << static_cast<unsigned>(b);
        settings.ignoredLayerPairs[static_cast<std::size_t>(b)] |= 1u << static_cast<unsigned>(a);
    }
    return settings;
}

const PhysicsSettings& PhysicsSettings::Current() {
    if (SettingsAsset* loaded = SettingsAssets::FindLoaded(ASSET_NAME)) {
        // An asset stored under this name but of another type is passed over in favour of built-in
        // values.
        if (auto* settings = dynamic_cast<PhysicsSettings*>(loaded)) return *settings;
        static const PhysicsSettings fallback;
        return fallback;
    }
    std::error_code error;
    // A missing file leaves error clear. When the lookup itself fails, the code goes on to Load
    // instead of taking the file for absent.
    if (!std::filesystem::exists(Detail::AssetFile("settings", ASSET_NAME), error) && !error) {
        // Kept under the asset's name so that the folder is looked at once.
        return SettingsAssets::Add(ASSET_NAME, std::make_unique<PhysicsSettings>());
    }
    // A bad file is the project's fault like any other data file: nothing is kept, so every
    // later use fails the same way.
    return SettingsAssets::Load<PhysicsSettings>(ASSET_NAME);
}

std::span<const PhysicsLayerName> PhysicsSettings::BuiltInLayers() { return BUILT_IN_LAYERS; }

// ---------------------------------------------------------------------------------------------
// LayerMask

std::int32_t LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    const PhysicsSettings& settings = PhysicsSettings::Current();
    std::uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = settings.NameToLayer(name);
        // Unknown names add nothing. With the built-in table, Default and Wall give 1 + 4096 =
        // 4097.
        if (layer >= 0) mask |= 1u << static_cast<unsigned>(layer);
    }
    // Layer 31 lands in the sign bit, so a mask that holds it is negative.
    return static_cast<std::int32_t>(mask);
}

int LayerMask::NameToLayer(std::string_view layerName) {
    return PhysicsSettings::Current().NameToLayer(layerName);
}

std::string LayerMask::LayerToName(int layer) { return PhysicsSettings::Current().LayerToName(layer); }

void LayerMask::VisitFields(FieldVisitor& visitor) { visitor.Field("value", value); }

}  // namespace Platform
