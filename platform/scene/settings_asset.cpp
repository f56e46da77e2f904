/*
 * Keeps one store of named settings records and fills it from JSON files on demand. A load first
 * looks in the store; otherwise it parses the file, picks and creates the type, gathers the fields
 * into one object, registers the asset and only then fills it. Assets built in code enter the same
 * store, so both kinds are found alike by name.
 */
#include "platform/scene/settings_asset.hpp"

#include <map>
#include <stdexcept>

#include "platform/core/run_state.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

namespace {

// Holding pointers keeps each asset's address fixed, and std::less<> allows lookup by string_view
// without building a string.
struct AssetStore {
    std::map<std::string, std::unique_ptr<SettingsAsset>, std::less<>> assets;
};

AssetStore& Store() {
    static AssetStore store;
    return store;
}

}  // namespace

SettingsAsset::SettingsAsset() = default;
SettingsAsset::~SettingsAsset() = default;

void SettingsAsset::VisitFields(FieldVisitor& visitor) { (void)visitor; }

// Load<T> casts the result without a check of its own, so a stored asset requested as an unrelated
// type has to be refused here.
void SettingsAssets::CheckType(const SettingsAsset& asset, const TypeInfo& expected) {
    if (!expected.IsInstance(asset)) {
        throw LoadError(
            Detail::DisplayPath(Detail::AssetFile("settings", asset.name())), "", "", "",
            "asset \"" + asset.name() + "\" is a " + asset.type().name() + ", not a " + expected.name());
    }
}

SettingsAsset& SettingsAssets::Load(std::string_view name, const TypeInfo& expected) {
    AssetStore& store = Store();
    if (auto it = store.assets.find(name); it != store.assets.end()) {
        CheckType(*it->second, expected);
        return *it->second;
    }

    const std::filesystem::path file = Detail::AssetFile("settings", name);
    const std::string display = Detail::DisplayPath(file);
    const nlohmann::json document = Detail::ParseJsonFile(file);
    if (!document.is_object()) throw LoadError(display, "", "", "", "a settings file must hold an object");

    const TypeInfo* type = &expected;
    if (auto it = document.find("type"); it != document.end()) {
        if (!it->is_string()) throw LoadError(display, "", "", "type", "expected a type name");
        type = TypeRegistry::Find(it->get<std::string>());
        if (type == nullptr || type->kind() != TypeKind::SettingsAsset) {
            throw LoadError(display, "", it->get<std::string>(), "", "unknown settings asset type");
        }
    }
    if (!type->CanCreate()) {
        throw LoadError(display, "", type->name(), "",
                        "settings asset type cannot be created (give a \"type\")");
    }
    std::unique_ptr<SettingsAsset> asset = type->CreateAsset();
    asset->_name = std::string(name);
    asset->_type = type;
    // Tested before the asset is registered, so a file of the wrong type leaves nothing in the
    // store.
    if (!expected.IsInstance(*asset)) {
        throw LoadError(display, "", type->name(), "",
                        "asset is a " + type->name() + ", not a " + expected.name());
    }

    nlohmann::json fields = nlohmann::json::object();
    // Fields may stand at the top level, under "fields", or both: {"type": "X", "a": 1, "fields":
    // {"b": 2}} becomes {"a": 1, "b": 2}. The same key in both places throws.
    auto add = [&](const std::string& key, const nlohmann::json& value) {
        if (fields.contains(key)) {
            throw LoadError(display, "", type->name(), key, "given twice (directly and in \"fields\")");
        }
        fields[key] = value;
    };
    for (const auto& [key, value] : document.items()) {
        if (key == "type") continue;
        // A "fields" value that is not an object is kept as an ordinary field of that name.
        if (key == "fields" && value.is_object()) {
            for (const auto& [k, v] : value.items()) add(k, v);
        } else {
            add(key, value);
        }
    }

    // Registered before its fields are read, so that assets may refer to each other in a cycle.
    SettingsAsset& result = *asset;
    store.assets.emplace(std::string(name), std::move(asset));
    try {
        FieldsFromJson(result, fields, FieldContext{display, "", type->name()}, nullptr);
        result.OnLoaded();
    } catch (...) {
        // Without this, the next Load would find the half-filled asset and return it; instead it
        // reads the file again.
        store.assets.erase(store.assets.find(name));
        throw;
    }
    return result;
}

SettingsAsset* SettingsAssets::FindLoaded(std::string_view name) {
    AssetStore& store = Store();
    auto it = store.assets.find(name);
    return it == store.assets.end() ? nullptr : it->second.get();
}

// Stores the asset as it was built: neither VisitFields nor OnLoaded is called here. `asset` must
// not be null.
SettingsAsset& SettingsAssets::AddAsset(std::string_view name, std::unique_ptr<SettingsAsset> asset,
                                        const TypeInfo& type) {
    AssetStore& store = Store();
    if (store.assets.count(name) != 0) {
        throw std::logic_error("settings asset \"" + std::string(name) + "\" already exists");
    }
    asset->_name = std::string(name);
    asset->_type = &type;
    SettingsAsset& result = *asset;
    store.assets.emplace(std::string(name), std::move(asset));
    return result;
}

// Destroys the assets, so plain references returned by Load must not be used after this call.
void SettingsAssets::UnloadAll() { Store().assets.clear(); }

namespace {
const RunState::Reset RESET_ASSETS{&SettingsAssets::UnloadAll};
}  // namespace

}  // namespace Platform
