/*
 * Holds the index from names to type records and the work on records that needs no template.
 * Registration writes a name and bases into a record and points the index at it; lookups by name
 * then reach the record, whose factories make instances. The index does not own records: each
 * lives in a static inside the header's `Of`. Cast answers are kept per record, in a table indexed
 * by the numbers given out here.
 */
#include "platform/scene/type_registry.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/scene/settings_asset.hpp"

namespace Platform {

namespace {

// Built on the first call, so registrations running during static initialisation find a ready map
// whatever the order of their files.
std::map<std::string, TypeInfo*, std::less<>>& Index() {
    static std::map<std::string, TypeInfo*, std::less<>> index;
    return index;
}

}  // namespace

// Walks the registered bases depth first. Comparing addresses is enough because a type has one
// record; a C++ base left out of the registration is not seen.
bool TypeInfo::IsA(const TypeInfo& other) const {
    if (this == &other) return true;
    return std::any_of(_bases.begin(), _bases.end(), [&](const TypeInfo* base) { return base->IsA(other); });
}

std::int32_t TypeInfo::LearnCast(std::uint32_t target, const Component& instance,
                                 const void* (*cast)(const Component&)) const {
    // The answer holds for every instance only if it is asked of one of exactly this type.
    assert(typeid(instance) == *_cppType);
    const void* part = cast(instance);
    const std::int32_t offset = part == nullptr
                                    ? CAST_NONE
                                    : static_cast<std::int32_t>(static_cast<const char*>(part) -
                                                                reinterpret_cast<const char*>(&instance));
    // With 3 entries and target 5 the table grows to 6, and entries 3 and 4 read as not yet asked.
    if (_castOffsets.size() <= target) _castOffsets.resize(target + 1, CAST_UNKNOWN);
    _castOffsets[target] = offset;
    return offset;
}

std::unique_ptr<Component> TypeInfo::CreateComponent() const {
    if (_createComponent == nullptr) {
        throw std::logic_error("type " + _name +
                               (_kind == TypeKind::Component ? " is abstract or has no default constructor"
                                                             : " is not a component"));
    }
    return _createComponent();
}

std::unique_ptr<SettingsAsset> TypeInfo::CreateAsset() const {
    if (_createAsset == nullptr) {
        throw std::logic_error("type " + _name +
                               (_kind == TypeKind::SettingsAsset
                                    ? " is abstract or has no default constructor"
                                    : " is not a settings asset"));
    }
    return _createAsset();
}

void TypeRegistry::AddToIndex(TypeInfo& info, std::string_view name, std::vector<const TypeInfo*> bases) {
    auto& index = Index();
    if (auto it = index.find(name); it != index.end() && it->second != &info) {
        std::cerr << "type name \"" << name << "\" is registered twice; keeping the first registration\n";
        return;
    }
    // A record carries its default C++ name before registration, so a different name is a conflict
    // only once `_registered` is set.
    if (info._registered && info._name != name) {
        std::cerr << "type " << info._name << " registered again as \"" << name << "\"; keeping \""
                  << info._name << "\"\n";
        return;
    }
    info._name = std::string(name);
    info._registered = true;
    for (const TypeInfo* base : bases) {
        // Registering again under the same name adds only bases not yet listed.
        if (std::find(info._bases.begin(), info._bases.end(), base) == info._bases.end())
            info._bases.push_back(base);
    }
    index[info._name] = &info;
}

std::uint32_t TypeRegistry::NextId() {
    static std::uint32_t next = 0;
    return next++;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const auto& index = Index();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::RegisteredTypes() {
    std::vector<const TypeInfo*> types;
    for (const auto& [name, info] : Index()) types.push_back(info);
    return types;
}

std::string TypeRegistry::DefaultName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's contract
    // Data files and messages use the plain class name.
    if (const auto colon = name.rfind("::");
        colon != std::string::npos && name.find('<') == std::string::npos) {
        // In Game::Zombie the last :: is at 4, so the text from 6 on, Zombie, stays. Template
        // names are kept whole, since their last :: may lie inside an argument.
        name = name.substr(colon + 2);
    }
    return name;
}

}  // namespace Platform
