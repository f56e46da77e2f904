#pragma once
// Finding types and static operations by name at run time.
//
// The types are those of the engine's type registry (platform/scene/type_registry.hpp): every
// type registered with ZH_REGISTER_TYPE, under its registered name. On top of it:
// - Code modules are the code base's layers, told apart by a type's root namespace:
//   "platform" (Platform::), "framework" (Fennowcraft::), "game" (Game::), and "app" for the
//   executable's own types (any other namespace, the global one included). Modules are listed
//   in that order; a module's types in the registry's order (by registered name).
// - Ancestry is the type's public C++ base classes at any depth, as the compiler's run-time
//   type information records them (base classes, interfaces, abstract ones included), plus the
//   bases named at registration. Only registered types are ever listed; a base that is not
//   registered itself (an interface, say) still counts for ancestry.
// - Class templates stand in for generic type definitions (`GenericTypeDefinition`).
// - Static operations are registered per type by name (`RegisterStaticMethod`), typically from
//   a static initialiser beside the type's own registration:
//
//     ZH_REGISTER_TYPE(Game::DebugOptions, "DebugOptions")
//     FENNOWCRAFT_REGISTER_STATIC_METHOD(Game::DebugOptions, "NextLevel", &Game::DebugOptions::NextLevel)
//
// Results are snapshots (vectors of registry records, which live for the whole run). Main
// thread only, like the registry.

#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/utilities/static_method.hpp"
#include "platform/scene/type_registry.hpp"

namespace Fennowcraft {

// One loaded code module (a layer of the code base).
class CodeModule {
public:
    CodeModule(const CodeModule&) = delete;
    CodeModule& operator=(const CodeModule&) = delete;

    // The module name: "platform", "framework", "game" or "app".
    const std::string& Name() const { return _name; }
    // The registered types of this module, by registered name.
    std::vector<const Platform::TypeInfo*> Types() const;

    // The module a type belongs to (by its root namespace).
    static const CodeModule& Of(const Platform::TypeInfo& type);

private:
    friend class ReflectionUtilities;
    CodeModule(std::string name, std::string rootNamespace)
        : _name(std::move(name)), _rootNamespace(std::move(rootNamespace)) {}

    std::string _name;
    std::string _rootNamespace;  // empty for the catch-all module
};

namespace Detail {
template <template <typename...> class>
struct TemplateTag {};
}  // namespace Detail

// A class template taken as a type definition whose specialisations are types
// ("BaseFennowService" for BaseFennowService<Settings>). Templates with non-type parameters are
// not supported.
class GenericTypeDefinition {
public:
    template <template <typename...> class Template>
    static const GenericTypeDefinition& Of() {
        static const GenericTypeDefinition definition(NameOfTag(typeid(Detail::TemplateTag<Template>)));
        return definition;
    }

    // The template's qualified C++ name ("Fennowcraft::BaseFennowService").
    const std::string& Name() const { return _name; }
    // True when `type` is a specialisation of this template.
    bool IsDefinitionOf(const Platform::TypeInfo& type) const;
    bool IsDefinitionOf(const std::type_info& type) const;

private:
    explicit GenericTypeDefinition(std::string name) : _name(std::move(name)) {}
    static std::string NameOfTag(const std::type_info& tag);

    std::string _name;
};

class ReflectionUtilities {
public:
    // The debug options class is found by this registered name in the game module.
    static constexpr std::string_view DEBUG_OPTIONS_TYPE_NAME = "DebugOptions";
    static constexpr std::string_view GAME_MODULE_NAME = "game";

    // --- Code modules ------------------------------------------------------------------------
    // Every loaded module: platform, framework, game, app.
    static std::span<const CodeModule> LoadedModules();
    // The loaded modules whose name contains `name` (exact, case-sensitive substring).
    static std::vector<const CodeModule*> GetAssembliesByName(std::string_view name);

    // --- Types -------------------------------------------------------------------------------
    // `type` has `base` among its public ancestors (see the header comment); false for the type
    // itself.
    static bool DerivesFrom(const Platform::TypeInfo& type, const Platform::TypeInfo& base);

    // The registered types deriving from `baseType` at any depth (not `baseType` itself), in
    // module order and then type order, from `assemblies` (default: every loaded module).
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses(const Platform::TypeInfo& baseType);
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses(
        const Platform::TypeInfo& baseType, std::span<const CodeModule* const> assemblies);
    // For a template: the registered types one of whose direct bases is a specialisation of it.
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses(const GenericTypeDefinition& baseType);
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses(
        const GenericTypeDefinition& baseType, std::span<const CodeModule* const> assemblies);
    template <typename T>
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses() {
        return GetAllSubclasses(Platform::TypeRegistry::Of<T>());
    }
    template <template <typename...> class T>
    static std::vector<const Platform::TypeInfo*> GetAllSubclasses() {
        return GetAllSubclasses(GenericTypeDefinition::Of<T>());
    }

    // Every registered type that can be assigned to `aInterfaceType`: the type itself (when
    // registered), the types deriving from it, abstract ones included; in module order. C++ has
    // no separate interface kind, so any class type may be asked for.
    static std::vector<const Platform::TypeInfo*> GetTypesWithInterface(
        const Platform::TypeInfo& aInterfaceType);
    template <typename T>
    static std::vector<const Platform::TypeInfo*> GetTypesWithInterface() {
        return GetTypesWithInterface(Platform::TypeRegistry::Of<T>());
    }

    // --- Static operations -------------------------------------------------------------------
    // Adds a public static operation to `owner`. A name may be registered once per type: a
    // second registration is a programming fault, reported on stderr and ignored (the first
    // stays). Returns the operation kept under the name; it lives for the whole run.
    static const StaticMethod& RegisterStaticMethod(const Platform::TypeInfo& owner, StaticMethod method);
    template <typename Owner, typename F>
    static const StaticMethod& RegisterStaticMethod(std::string name, F&& function) {
        return RegisterStaticMethod(Platform::TypeRegistry::Of<Owner>(),
                                    StaticMethod::Make(std::move(name), std::forward<F>(function)));
    }

    // The static operation of `type` named exactly `methodName`, or nullptr.
    static const StaticMethod* GetStaticMethod(const Platform::TypeInfo& type, std::string_view methodName);
    // The static operation named `methodName` of the registered type named `typeName`, or nullptr
    // when either is missing.
    static const StaticMethod* GetStaticMethod(std::string_view typeName, std::string_view methodName);
    // Every static operation of `type`, by name.
    static std::vector<const StaticMethod*> GetStaticMethods(const Platform::TypeInfo& type);

    // The static operation named exactly `methodName` of the game's debug options class (the
    // type registered as "DebugOptions" in the game module), or nullptr when the class or the
    // operation is missing.
    static const StaticMethod* GetStaticMethodFromDebugOptions(std::string_view methodName);
};

}  // namespace Fennowcraft

#define FENNOWCRAFT_REFLECTION_CONCAT_INNER(a, b) a##b
#define FENNOWCRAFT_REFLECTION_CONCAT(a, b) FENNOWCRAFT_REFLECTION_CONCAT_INNER(a, b)
// Registers `Function` as the public static operation `Name` (a string literal) of `Owner`.
#define FENNOWCRAFT_REGISTER_STATIC_METHOD(Owner, Name, Function)                                          \
    namespace {                                                                                            \
    [[maybe_unused]] const ::Fennowcraft::StaticMethod& FENNOWCRAFT_REFLECTION_CONCAT(_fennowStaticMethod, \
                                                                                      __COUNTER__) =       \
        ::Fennowcraft::ReflectionUtilities::RegisterStaticMethod<Owner>(Name, Function);                   \
    }
