#include "platform/scene/type_registry.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/scene/settings_asset.hpp"

namespace Platform {

namespace {

std::map<std::string, TypeInfo*, std::less<>>& Index() {
    static std::map<std::string, TypeInfo*, std::less<>> index;
    return index;
}

}  // namespace

bool TypeInfo::IsA(const TypeInfo& other) const {
    if (this == &other) return true;
    return std::any_of(bases_.begin(), bases_.end(), [&](const TypeInfo* base) { return base->IsA(other); });
}

std::unique_ptr<Component> TypeInfo::CreateComponent() const {
    if (createComponent_ == nullptr) {
        throw std::logic_error("type " + name_ +
                               (kind_ == TypeKind::Component ? " is abstract or has no default constructor"
                                                             : " is not a component"));
    }
    return createComponent_();
}

std::unique_ptr<SettingsAsset> TypeInfo::CreateAsset() const {
    if (createAsset_ == nullptr) {
        throw std::logic_error("type " + name_ +
                               (kind_ == TypeKind::SettingsAsset
                                    ? " is abstract or has no default constructor"
                                    : " is not a settings asset"));
    }
    return createAsset_();
}

void TypeRegistry::AddToIndex(TypeInfo& info, std::string_view name, std::vector<const TypeInfo*> bases) {
    auto& index = Index();
    if (auto it = index.find(name); it != index.end() && it->second != &info) {
        std::cerr << "type name \"" << name << "\" is registered twice; keeping the first registration\n";
        return;
    }
    if (info.registered_ && info.name_ != name) {
        std::cerr << "type " << info.name_ << " registered again as \"" << name << "\"; keeping \""
                  << info.name_ << "\"\n";
        return;
    }
    info.name_ = std::string(name);
    info.registered_ = true;
    for (const TypeInfo* base : bases) {
        if (std::find(info.bases_.begin(), info.bases_.end(), base) == info.bases_.end())
            info.bases_.push_back(base);
    }
    index[info.name_] = &info;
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
        name = name.substr(colon + 2);
    }
    return name;
}

}  // namespace Platform
