#pragma once
// Run-time type information for components and settings assets: a name (what data files use),
// a factory, and the registered base types.
//
// Register every type that data files name, once, in its .cpp file:
//
//   ZH_REGISTER_TYPE(Game::Zombie, "Zombie", Game::Damageable);   // name, then base types
//
// `TypeRegistry::Of<T>()` works for any type, registered or not (unregistered types carry their
// C++ name and cannot be found by name). Every record has a small dense number, `id()`, which is
// what lookups by type use as an index: a component type learns, the first time a class or
// interface is asked of one of its instances, whether and where that instance has it, and
// answers from a table from then on (see `Detail::ComponentAs`). Registration happens during static
// initialisation of the registering file; an executable must therefore link that file (the app links every
// module whole).

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Platform {

class Component;
class Object;
class SettingsAsset;

namespace Detail {
// Defined at the end of this header (it needs Component).
template <typename T>
T* ComponentAs(Component& component);
}  // namespace Detail

enum class TypeKind { Component, SettingsAsset, Other };

class TypeInfo {
public:
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    const std::string& name() const { return _name; }
    bool registered() const { return _registered; }
    TypeKind kind() const { return _kind; }
    // Directly registered base types.
    std::span<const TypeInfo* const> bases() const { return _bases; }
    // This type or one of its registered bases, transitively.
    bool IsA(const TypeInfo& other) const;
    bool CanCreate() const { return _createComponent != nullptr || _createAsset != nullptr; }
    // A new default instance. Throws std::logic_error when the type is abstract, has no default
    // constructor or is of the other kind.
    std::unique_ptr<Component> CreateComponent() const;
    std::unique_ptr<SettingsAsset> CreateAsset() const;
    const std::type_info& cppType() const { return *_cppType; }
    // True when `object` is of this C++ type or derives from it (whether registered or not).
    bool IsInstance(const Object& object) const { return _isInstance(object); }
    // False only for a component type known to keep Component's empty Update (LateUpdate): the
    // world's frame loops skip its instances. A type that cannot be told counts as overriding.
    bool overridesUpdate() const { return _overridesUpdate; }
    bool overridesLateUpdate() const { return _overridesLateUpdate; }

    // Dense among every type record made so far; stable for the run.
    std::uint32_t id() const { return _id; }

    // --- Lookup by type (for component types; see Detail::ComponentAs) ------------------------
    // Of an instance whose most-derived type is this one: where its part of the type numbered
    // `target` sits, as a byte offset from its Component part; CAST_NONE when it has no such
    // part, CAST_UNKNOWN when no instance was asked yet.
    static constexpr std::int32_t CAST_UNKNOWN = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t CAST_NONE = CAST_UNKNOWN + 1;
    std::int32_t CastOffset(std::uint32_t target) const {
        return target < _castOffsets.size() ? _castOffsets[target] : CAST_UNKNOWN;
    }
    // Asks `instance` (of exactly this type) once through `cast` and remembers the answer.
    std::int32_t LearnCast(std::uint32_t target, const Component& instance,
                           const void* (*cast)(const Component&)) const;

private:
    // Type records are made and filled by the registry alone; everyone else reads them.
    friend class TypeRegistry;
    TypeInfo() = default;
    TypeInfo(TypeInfo&&) = default;

    std::string _name;
    bool _registered = false;
    TypeKind _kind = TypeKind::Other;
    std::vector<const TypeInfo*> _bases;
    std::unique_ptr<Component> (*_createComponent)() = nullptr;
    std::unique_ptr<SettingsAsset> (*_createAsset)() = nullptr;
    const std::type_info* _cppType = nullptr;
    bool (*_isInstance)(const Object&) = nullptr;
    bool _overridesUpdate = true;
    bool _overridesLateUpdate = true;
    std::uint32_t _id = 0;
    // Indexed by the target type's id; a cache, hence mutable (main thread only).
    mutable std::vector<std::int32_t> _castOffsets;
};

class TypeRegistry {
public:
    // The type record of `T` (created on first use).
    template <typename T>
    static TypeInfo& Of();

    // Gives `T` its data-file name and its registered base types. Registering a second type
    // under a taken name is a programming fault: it is reported on stderr and ignored.
    template <typename T, typename... Bases>
    static const TypeInfo& Register(std::string_view name) {
        static_assert((std::is_base_of_v<Bases, T> && ...), "every listed base must be a base of T");
        TypeInfo& info = Of<T>();
        std::vector<const TypeInfo*> bases{&Of<Bases>()...};
        AddToIndex(info, name, std::move(bases));
        return info;
    }

    // A registered type by its data-file name, or nullptr.
    static const TypeInfo* Find(std::string_view name);
    // Every registered type, sorted by name.
    static std::vector<const TypeInfo*> RegisteredTypes();

private:
    static void AddToIndex(TypeInfo& info, std::string_view name, std::vector<const TypeInfo*> bases);
    static std::string DefaultName(const std::type_info& type);
    static std::uint32_t NextId();

    template <typename T>
    static TypeInfo Make();
};

}  // namespace Platform

// The definition of Component is needed to tell components from other types.
#include "platform/scene/component.hpp"

namespace Platform {

namespace Detail {

// `&T::Update` names the declaration nearest to T; it has Component's own member-pointer type
// exactly when no class from Component down to T declares an Update. When the name cannot be
// formed here at all (declared private or protected below Component, overloaded, or ambiguous
// through a second base), some class other than Component declared it: that counts as
// overriding, which at worst costs a call to the empty version.
template <typename T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; }) {
        return !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
    } else {
        return true;
    }
}

template <typename T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; }) {
        return !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
    } else {
        return true;
    }
}

}  // namespace Detail

template <typename T>
TypeInfo TypeRegistry::Make() {
    TypeInfo info;
    info._cppType = &typeid(T);
    info._name = DefaultName(typeid(T));
    info._id = NextId();
    if constexpr (std::is_polymorphic_v<T>) {
        info._isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    } else {
        info._isInstance = [](const Object&) { return false; };
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        info._kind = TypeKind::Component;
        info._overridesUpdate = Detail::OverridesUpdate<T>();
        info._overridesLateUpdate = Detail::OverridesLateUpdate<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info._createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
    } else if constexpr (std::is_base_of_v<SettingsAsset, T>) {
        info._kind = TypeKind::SettingsAsset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info._createAsset = []() -> std::unique_ptr<SettingsAsset> { return std::make_unique<T>(); };
        }
    }
    return info;
}

template <typename T>
TypeInfo& TypeRegistry::Of() {
    static TypeInfo info = Make<std::remove_cv_t<T>>();
    return info;
}

namespace Detail {

// `component` as a `T` (a component class or an interface, matched with its subclasses), or
// nullptr: the one type test of component lookups. After the first instance of a component type
// has been asked for a `T`, every later ask for that pair is a table read and an add.
template <typename T>
T* ComponentAs(Component& component) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return &component;
    } else {
        static_assert(std::is_class_v<T>, "lookup by type needs a class type");
        const std::uint32_t target = TypeRegistry::Of<T>().id();
        const TypeInfo& type = component.type();
        std::int32_t offset = type.CastOffset(target);
        if (offset == TypeInfo::CAST_UNKNOWN) {
            offset = type.LearnCast(target, component, [](const Component& c) -> const void* {
                return dynamic_cast<const T*>(&c);
            });
        }
        if (offset == TypeInfo::CAST_NONE) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(&component);
        } else {
            return reinterpret_cast<T*>(reinterpret_cast<char*>(&component) + offset);
        }
    }
}

}  // namespace Detail

}  // namespace Platform

#define ZH_REGISTER_TYPE_CONCAT_INNER(a, b) a##b
#define ZH_REGISTER_TYPE_CONCAT(a, b) ZH_REGISTER_TYPE_CONCAT_INNER(a, b)
// Registers `Type` under `Name` (a string literal) with its registered base types, if any.
#define ZH_REGISTER_TYPE(Type, Name, ...)                                                                  \
    namespace {                                                                                            \
    [[maybe_unused]] const ::Platform::TypeInfo& ZH_REGISTER_TYPE_CONCAT(_zhRegisteredType, __COUNTER__) = \
        ::Platform::TypeRegistry::Register<Type __VA_OPT__(, ) __VA_ARGS__>(Name);                         \
    }
