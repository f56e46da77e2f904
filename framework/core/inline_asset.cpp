/*
 * Numbers the registered types that fit a base and translates between those numbers and types. The
 * caller keeps the list and its built flag, and passes the finished list to both lookups. Each
 * number equals its entry's position, so a choice can index the list directly.
 */
#include "framework/core/inline_asset.hpp"

#include <typeinfo>

namespace Fennowcraft::Detail {

std::span<const Platform::EnumEntry> InlineAssetChoices(const Platform::TypeInfo& base,
                                                        std::vector<Platform::EnumEntry>& cache,
                                                        bool& built) {
    // A separate flag, not an empty cache, marks the scan as done, so a base with no fitting types
    // isn't scanned again.
    if (!built) {
        built = true;
        std::int64_t number = 0;
        for (const Platform::TypeInfo* type : Platform::TypeRegistry::RegisteredTypes()) {
            if (type->kind() != Platform::TypeKind::SettingsAsset || !type->CanCreate() || !type->IsA(base))
                continue;
            // TypeInfo records live for the whole run, so their names can be viewed.
            cache.push_back(Platform::EnumEntry{type->name(), number++});
        }
    }
    return cache;
}

const Platform::TypeInfo* InlineAssetType(std::span<const Platform::EnumEntry> choices, std::int64_t choice) {
    // With two choices, 0 and 1 pass, while -1 and 2 give nullptr.
    if (choice < 0 || static_cast<std::size_t>(choice) >= choices.size()) return nullptr;
    return Platform::TypeRegistry::Find(choices[static_cast<std::size_t>(choice)].name);
}

std::int64_t InlineAssetChoiceOf(std::span<const Platform::EnumEntry> choices,
                                 const Platform::Object& asset) {
    for (const Platform::EnumEntry& entry : choices) {
        const Platform::TypeInfo* type = Platform::TypeRegistry::Find(entry.name);
        // Compares the exact dynamic type, so an asset of an unlisted subclass gives -1, not its
        // base's number.
        if (type != nullptr && type->cppType() == typeid(asset)) return entry.value;
    }
    return -1;
}

}  // namespace Fennowcraft::Detail
