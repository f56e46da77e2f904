#pragma once
// Settings assets: named records of editor data shared by everyone who loads them (the app's
// `Core` settings, game data, physics layers, ...). Each lives in assets/settings/<Name>.json,
// is loaded once per run on first request and stays loaded until the engine shuts down.
//
// A file may name its type ("type": "CoreSettings"); the type must be registered and be the
// requested type or derive from it. Without "type" the requested type is used. Fields are
// declared once in `VisitFields`, like components' fields; references to other assets are
// `Ref<OtherAsset>` fields written as the other asset's name.
//
//   auto& core = SettingsAssets::Load<CoreSettings>("Core");   // throws LoadError

#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/object.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

class FieldVisitor;
class TypeInfo;

class SettingsAsset : public Object {
public:
    SettingsAsset();
    ~SettingsAsset() override;

    const std::string& name() const { return _name; }
    const TypeInfo& type() const { return *_type; }

    virtual void VisitFields(FieldVisitor& visitor);
    // Called once after the asset's fields (and the assets it refers to) are loaded.
    virtual void OnLoaded() {}

private:
    // The store that holds an asset names it and records its type, once; a public setter would
    // let anyone rename a loaded asset under the store's index.
    friend class SettingsAssets;
    std::string _name;
    const TypeInfo* _type = nullptr;
};

class SettingsAssets {
public:
    // The asset named `name` as a `T`, loading it on first use. Throws LoadError when the file
    // is missing or bad or holds another type.
    template <typename T>
    static T& Load(std::string_view name);
    static SettingsAsset& Load(std::string_view name, const TypeInfo& expected);
    // The asset if it is already loaded (or was added), else nullptr. Never touches files.
    static SettingsAsset* FindLoaded(std::string_view name);
    // Makes an asset built in code available under `name` (tests, defaults). Replaces nothing:
    // throws std::logic_error when the name is taken.
    template <typename T>
    static T& Add(std::string_view name, std::unique_ptr<T> asset);
    // Unloads everything (the engine does this when it shuts down); handles read as none.
    static void UnloadAll();

private:
    static SettingsAsset& AddAsset(std::string_view name, std::unique_ptr<SettingsAsset> asset,
                                   const TypeInfo& type);
    static void CheckType(const SettingsAsset& asset, const TypeInfo& expected);
};

template <typename T>
T& SettingsAssets::Load(std::string_view name) {
    static_assert(std::is_base_of_v<SettingsAsset, T>, "Load<T> needs a SettingsAsset type");
    return static_cast<T&>(Load(name, TypeRegistry::Of<T>()));
}

template <typename T>
T& SettingsAssets::Add(std::string_view name, std::unique_ptr<T> asset) {
    static_assert(std::is_base_of_v<SettingsAsset, T>, "Add<T> needs a SettingsAsset type");
    T& result = *asset;
    AddAsset(name, std::move(asset), TypeRegistry::Of<T>());
    return result;
}

}  // namespace Platform
