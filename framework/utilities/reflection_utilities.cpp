/*
 * Answers run-time questions about registered types by combining the type registry with demangled
 * C++ names and the compiler's own base class records. A type's root namespace decides its code
 * module, and the subclass and interface queries all go through one filter, Collect, which keeps
 * types module by module. Static operations sit in a separate table keyed by type record, filled
 * by registration and read by the lookups. Modules and types are identified by address, so both
 * must stay where they are for the whole run. The name cache and the operation table are shared
 * without a lock.
 */
#include "framework/utilities/reflection_utilities.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace Fennowcraft {

namespace {

using Platform::TypeInfo;
using Platform::TypeRegistry;

std::string Demangle(const std::type_info& type) {
    int status = 0;
    // With no buffer passed in, __cxa_demangle allocates the result with malloc, so it has to be
    // released with free rather than delete. On failure it returns null, and the raw type name is
    // used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled != nullptr ? std::string(demangled.get()) : std::string(type.name());
}

// Demangled C++ names, made once per type.
const std::string& QualifiedName(const std::type_info& type) {
    // References to the elements of an unordered_map survive rehashing, so a returned name stays
    // valid while later types are added.
    static std::unordered_map<std::type_index, std::string> names;
    auto it = names.find(std::type_index(type));
    if (it == names.end()) it = names.emplace(std::type_index(type), Demangle(type)).first;
    return it->second;
}

// "Game" for "Game::Player::Abilities::BiteAbility<int>", empty for a type of the global or an
// anonymous namespace.
std::string_view RootNamespace(std::string_view qualified) {
    const std::size_t scope = qualified.find("::");
    const std::size_t bracket = qualified.find('<');
    // A "::" that comes after the first '<' belongs to a template argument: "Box<Game::Item>" has
    // its bracket at 3 and its scope at 8, so it yields an empty root and not "Box<Game".
    if (scope == std::string_view::npos || (bracket != std::string_view::npos && bracket < scope)) return {};
    return qualified.substr(0, scope);
}

// The public direct bases the compiler recorded for a class type (Itanium C++ ABI, the ABI of
// every platform the engine runs on; the registry's name demangling relies on it too).
template <typename Visit>
void ForEachPublicDirectBase(const std::type_info& type, Visit&& visit) {
    // This record is used only for a class with one public, non-virtual base at offset zero, so
    // there is no access flag to check. Other classes with bases use the second record, where each
    // base carries its own flags.
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        visit(*single->__base_type);
    } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        // The base array is declared with one element and allocated with __base_count.
        const abi::__base_class_type_info* bases = multiple->__base_info;
        for (unsigned int i = 0; i < multiple->__base_count; ++i) {
            const abi::__base_class_type_info& base = *(bases + i);
            // The flag itself rather than libstdc++'s accessor: libc++abi has only the flag.
            if ((base.__offset_flags & abi::__base_class_type_info::__public_mask) != 0)
                visit(*base.__base_type);
        }
    }
}

// Walks up the base classes depth first. The visitor cannot stop the enumeration, so once a match
// is found the remaining bases are visited but not searched.
bool HasPublicAncestor(const std::type_info& type, const std::type_info& ancestor) {
    bool found = false;
    ForEachPublicDirectBase(type, [&](const std::type_info& base) {
        if (!found) found = base == ancestor || HasPublicAncestor(base, ancestor);
    });
    return found;
}

using MethodTable = std::map<const TypeInfo*, std::map<std::string, StaticMethod, std::less<>>>;

// Built on first use, because registrations run from static initialisers in other translation
// units whose order is not fixed. Map nodes do not move, so pointers to stored operations survive
// later registrations.
MethodTable& Methods() {
    static MethodTable methods;
    return methods;
}

// Keeps the order of `assemblies` first and the registry's order second. Null modules are skipped,
// and a module given twice contributes its types twice.
std::vector<const TypeInfo*> Collect(std::span<const CodeModule* const> assemblies, auto&& keep) {
    std::vector<const TypeInfo*> result;
    const std::vector<const TypeInfo*> registered = TypeRegistry::RegisteredTypes();
    for (const CodeModule* module : assemblies) {
        if (module == nullptr) continue;
        for (const TypeInfo* type : registered) {
            if (&CodeModule::Of(*type) == module && keep(*type)) result.push_back(type);
        }
    }
    return result;
}

std::vector<const CodeModule*> AllModules() {
    std::vector<const CodeModule*> all;
    for (const CodeModule& module : ReflectionUtilities::LoadedModules()) all.push_back(&module);
    return all;
}

}  // namespace

// --- CodeModule ----------------------------------------------------------------------------------

std::vector<const TypeInfo*> CodeModule::Types() const {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* type : TypeRegistry::RegisteredTypes()) {
        if (&Of(*type) == this) types.push_back(type);
    }
    return types;
}

// "Game::DebugOptions" has the root "Game" and gets the module with that root. A root that matches
// none falls through to the last module, so the catch-all must stay at the end of the list.
const CodeModule& CodeModule::Of(const TypeInfo& type) {
    const std::span<const CodeModule> modules = ReflectionUtilities::LoadedModules();
    const std::string_view root = RootNamespace(QualifiedName(type.cppType()));
    for (const CodeModule& module : modules) {
        if (!module._rootNamespace.empty() && module._rootNamespace == root) return module;
    }
    return modules.back();
}

// --- GenericTypeDefinition -----------------------------------------------------------------------

std::string GenericTypeDefinition::NameOfTag(const std::type_info& tag) {
    // "Fennowcraft::Detail::TemplateTag<Fennowcraft::BaseFennowService>"
    std::string name = Demangle(tag);
    const std::size_t open = name.find('<');
    // Searching for the last '>' keeps any nested brackets inside the extracted name. If the tag's
    // name has no bracket pair, it is returned whole.
    const std::size_t close = name.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close <= open) return name;
    return name.substr(open + 1, close - open - 1);
}

bool GenericTypeDefinition::IsDefinitionOf(const TypeInfo& type) const {
    return IsDefinitionOf(type.cppType());
}

bool GenericTypeDefinition::IsDefinitionOf(const std::type_info& type) const {
    const std::string& name = QualifiedName(type);
    // The length test comes first so that the character after the template's name can be read.
    // Requiring '<' there rejects a longer name with the same prefix, such as "OuterMost<int>" for
    // "Outer".
    if (name.size() <= _name.size() + 1 || name.compare(0, _name.size(), _name) != 0 ||
        name[_name.size()] != '<') {
        return false;
    }
    // The argument list that opens after the template's name must close at the very end, or the
    // type is something nested inside a specialisation ("Outer<int>::Inner").
    int depth = 0;
    for (std::size_t i = _name.size(); i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        // For "Outer<int>::Inner" the depth returns to 0 at index 9, but the name is 17 long, so
        // the answer is false. "Outer<int>" closes at its last character and matches.
        if (name[i] == '>' && --depth == 0) return i + 1 == name.size();
    }
    return false;
}

// --- ReflectionUtilities -------------------------------------------------------------------------

std::span<const CodeModule> ReflectionUtilities::LoadedModules() {
    // Built once, so the addresses of these entries can stand for the modules in comparisons.
    // Callers see the modules in this order.
    static const std::array<CodeModule, 4> modules{
        CodeModule("platform", "Platform"),
        CodeModule("framework", "Fennowcraft"),
        CodeModule(std::string(GAME_MODULE_NAME), "Game"),
        CodeModule("app", ""),
    };
    return modules;
}

std::vector<const CodeModule*> ReflectionUtilities::GetAssembliesByName(std::string_view name) {
    std::vector<const CodeModule*> found;
    for (const CodeModule& module : LoadedModules()) {
        // "am" finds both "framework" and "game", and an empty `name` finds every module.
        if (module.Name().find(name) != std::string::npos) found.push_back(&module);
    }
    return found;
}

bool ReflectionUtilities::DerivesFrom(const TypeInfo& type, const TypeInfo& base) {
    // Ruled out before anything else, so the result does not depend on how IsA treats a type
    // compared with itself.
    if (&type == &base) return false;
    // IsA brings in the bases named at registration; the second test reaches public bases that
    // only the compiler recorded.
    return type.IsA(base) || HasPublicAncestor(type.cppType(), base.cppType());
}

std::vector<const TypeInfo*> ReflectionUtilities::GetAllSubclasses(const TypeInfo& baseType) {
    // The temporary module list lives until the call returns, and the result holds type records
    // only, so nothing refers to the list afterwards.
    return GetAllSubclasses(baseType, AllModules());
}

std::vector<const TypeInfo*> ReflectionUtilities::GetAllSubclasses(
    const TypeInfo& baseType, std::span<const CodeModule* const> assemblies) {
    return Collect(assemblies, [&](const TypeInfo& type) { return DerivesFrom(type, baseType); });
}

std::vector<const TypeInfo*> ReflectionUtilities::GetAllSubclasses(const GenericTypeDefinition& baseType) {
    return GetAllSubclasses(baseType, AllModules());
}

std::vector<const TypeInfo*> ReflectionUtilities::GetAllSubclasses(
    const GenericTypeDefinition& baseType, std::span<const CodeModule* const> assemblies) {
    return Collect(assemblies, [&](const TypeInfo& type) {
        const bool registeredBase = std::ranges::any_of(
            type.bases(), [&](const TypeInfo* base) { return baseType.IsDefinitionOf(*base); });
        if (registeredBase) return true;
        bool compiledBase = false;
        // Looks one level up only: a class derived from a class that derives from the
        // specialisation is not matched by this step. The base need not be registered, since its
        // name is enough.
        ForEachPublicDirectBase(type.cppType(), [&](const std::type_info& base) {
            compiledBase = compiledBase || baseType.IsDefinitionOf(base);
        });
        return compiledBase;
    });
}

std::vector<const TypeInfo*> ReflectionUtilities::GetTypesWithInterface(const TypeInfo& aInterfaceType) {
    return Collect(AllModules(), [&](const TypeInfo& type) {
        // DerivesFrom is false for the type itself, so it is let in explicitly.
        return &type == &aInterfaceType || DerivesFrom(type, aInterfaceType);
    });
}

const StaticMethod& ReflectionUtilities::RegisterStaticMethod(const TypeInfo& owner, StaticMethod method) {
    // Creates the owner's entry if it has none. The lookups use find instead, so asking about an
    // unknown type adds nothing to the table.
    auto& methods = Methods()[&owner];
    if (auto it = methods.find(method.Name()); it != methods.end()) {
        std::cerr << "static operation \"" << method.Name() << "\" of type " << owner.name()
                  << " is registered twice; keeping the first registration\n";
        return it->second;
    }
    // The key gets its own copy of the name, because `method` is moved into the table in the same
    // call.
    std::string name = method.Name();
    return methods.emplace(std::move(name), std::move(method)).first->second;
}

const StaticMethod* ReflectionUtilities::GetStaticMethod(const TypeInfo& type, std::string_view methodName) {
    const MethodTable& table = Methods();
    const auto owner = table.find(&type);
    if (owner == table.end()) return nullptr;
    // The inner map's transparent comparison lets the string_view be searched for directly,
    // without building a string.
    const auto method = owner->second.find(methodName);
    return method == owner->second.end() ? nullptr : &method->second;
}

const StaticMethod* ReflectionUtilities::GetStaticMethod(std::string_view typeName,
                                                         std::string_view methodName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type == nullptr ? nullptr : GetStaticMethod(*type, methodName);
}

std::vector<const StaticMethod*> ReflectionUtilities::GetStaticMethods(const TypeInfo& type) {
    std::vector<const StaticMethod*> result;
    const MethodTable& table = Methods();
    if (const auto owner = table.find(&type); owner != table.end()) {
        for (const auto& [name, method] : owner->second) result.push_back(&method);
    }
    return result;
}

const StaticMethod* ReflectionUtilities::GetStaticMethodFromDebugOptions(std::string_view methodName) {
    const TypeInfo* type = TypeRegistry::Find(DEBUG_OPTIONS_TYPE_NAME);
    // A type registered under this name from another module is refused, so only the game's own
    // class can supply these operations.
    if (type == nullptr || CodeModule::Of(*type).Name() != GAME_MODULE_NAME) return nullptr;
    return GetStaticMethod(*type, methodName);
}

}  // namespace Fennowcraft
