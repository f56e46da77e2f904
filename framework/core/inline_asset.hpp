#pragma once
// `InlineAsset<T>`: a settings asset written in place inside another asset's file, as an object
// whose "type" member names the concrete registered type and whose other members are that
// type's fields:
//
//   "serviceCreators": [
//       {"type": "UserConsentServiceCreator", "settings": {"type": "UserConsentSettings", ...}}
//   ]
//
// The "type" member is read like an enumeration whose values are the names of the registered,
// creatable settings-asset types that are `T` or derive from it, so an unknown or unsuitable
// name is a load error that names the file and the field and lists the accepted names. It is
// required; without it the slot stays empty and any other member is reported as unknown.
// Choosing a type replaces the held asset by a new default one of that type before its fields
// are read. Writing gives the same form back; `{"type": -1}` is an empty slot.
//
// The slot owns its asset. An inline asset is not in the settings store: it has no name, and
// `SettingsAssets::Load` does not find it. Meant for settings assets, which are never cloned:
// a field-by-field copy between two slots (template cloning) is not supported, so do not put
// slots into components.
//
// Register concrete types with their bases so that they are offered:
//   ZH_REGISTER_TYPE(MyCreator, "MyCreator", Fennowcraft::ServiceCreator);

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/scene/type_registry.hpp"

namespace Fennowcraft {

namespace Detail {
// Names of the registered creatable settings-asset types that are `base` or derive from it,
// numbered 0.. in name order. Computed on first use per base (registration is over by then).
std::span<const Platform::EnumEntry> InlineAssetChoices(const Platform::TypeInfo& base,
                                                        std::vector<Platform::EnumEntry>& cache, bool& built);
// The registered type a choice number stands for, or nullptr.
const Platform::TypeInfo* InlineAssetType(std::span<const Platform::EnumEntry> choices, std::int64_t choice);
// The choice number of `asset`'s own (dynamic) type, or -1.
std::int64_t InlineAssetChoiceOf(std::span<const Platform::EnumEntry> choices, const Platform::Object& asset);
}  // namespace Detail

template <typename T>
class InlineAsset {
    static_assert(std::is_base_of_v<Platform::SettingsAsset, T>,
                  "InlineAsset<T> holds a settings asset type");

public:
    // The concrete type of the slot's asset, as a number into the list of choices.
    enum class TypeChoice : std::int32_t { None = -1 };

    InlineAsset() = default;
    explicit InlineAsset(std::unique_ptr<T> asset) : _asset(std::move(asset)) {}
    InlineAsset(InlineAsset&&) noexcept = default;
    InlineAsset& operator=(InlineAsset&&) noexcept = default;

    T* Get() const { return _asset.get(); }
    T* operator->() const { return _asset.get(); }
    explicit operator bool() const { return _asset != nullptr; }
    void Reset(std::unique_ptr<T> asset = nullptr) { _asset = std::move(asset); }

    void VisitFields(Platform::FieldVisitor& visitor) {
        // A member, not a local: visitors may keep the field's address beyond this call.
        _choice = _asset ? static_cast<TypeChoice>(Detail::InlineAssetChoiceOf(Choices(), *_asset))
                         : TypeChoice::None;
        const TypeChoice current = _choice;
        visitor.Field("type", _choice);
        if (_choice != current) Replace(_choice);
        if (_asset) _asset->VisitFields(visitor);
    }

    friend std::span<const Platform::EnumEntry> DescribeEnum(TypeChoice) { return Choices(); }

private:
    static std::span<const Platform::EnumEntry> Choices() {
        static std::vector<Platform::EnumEntry> cache;
        static bool built = false;
        return Detail::InlineAssetChoices(Platform::TypeRegistry::Of<T>(), cache, built);
    }

    void Replace(TypeChoice choice) {
        const Platform::TypeInfo* type =
            Detail::InlineAssetType(Choices(), static_cast<std::int64_t>(choice));
        if (type == nullptr) {
            _asset.reset();
            return;
        }
        std::unique_ptr<Platform::SettingsAsset> created = type->CreateAsset();
        // The choices only list types deriving from T, so the cast cannot fail.
        _asset.reset(dynamic_cast<T*>(created.release()));
    }

    std::unique_ptr<T> _asset;
    TypeChoice _choice = TypeChoice::None;
};

}  // namespace Fennowcraft
