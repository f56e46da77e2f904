#pragma once
// One list of settings fields per type, walked by a visitor.
//
// Components, settings assets and plain records (structs with a `VisitFields` member) declare
// their settings fields once:
//
//   void VisitFields(Platform::FieldVisitor& v) override {
//       Damageable::VisitFields(v);
//       v.Field("maxHealth", maxHealth);
//       v.Field("target", target);          // Ref<GameObject>, Ref<SomeComponent>, ...
//   }
//
// The same list loads data files, clones templates (a deep copy of every field, references into
// the cloned tree remapped to the clone) and lists or edits fields for debugging.
//
// Supported field types: bool, std::int32_t, std::int64_t, float, double, std::string, enums
// (named by an ADL function `std::span<const Platform::EnumEntry> DescribeEnum(E)`, else by
// number only), Vector2, Vector3, Quaternion (Euler degrees in files), Color, std::vector of any
// supported type (not std::vector<bool>), records (a `void VisitFields(FieldVisitor&)` member),
// and references `Ref<T>`: to a GameObject, to a component (of a class or an interface type) or
// to a settings asset.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

class GameObject;
class SettingsAsset;
class FieldVisitor;
class TypeInfo;

struct EnumEntry {
    std::string_view name;
    std::int64_t value;
};

enum class FieldKind : std::uint8_t {
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Quat,  // Euler degrees in files
    Rgba,  // Color
    List,
    Record,
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<a component class or an interface>
    AssetRef,      // Ref<a settings asset class>
};

// What a visitor needs to read and write a field of some C++ type without knowing the type.
struct FieldType {
    FieldKind kind;
    std::string_view typeName;  // for messages: "float", "list", an enum's or target's C++ name

    // Enum
    std::span<const EnumEntry> (*enumEntries)() = nullptr;
    std::int64_t (*getEnum)(const void* field) = nullptr;
    void (*setEnum)(void* field, std::int64_t value) = nullptr;
    std::int64_t enumMin = 0;
    std::int64_t enumMax = 0;

    // List
    const FieldType* (*element)() = nullptr;
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;
    void* (*listAt)(void* list, std::size_t index) = nullptr;

    // Record
    void (*visitRecord)(void* record, FieldVisitor& visitor) = nullptr;

    // References: the live target (or nullptr), and assignment, which returns false when
    // `target` is not of the field's type (nullptr always succeeds and clears the field).
    Object* (*getRef)(const void* field) = nullptr;
    bool (*setRef)(void* field, Object* target) = nullptr;
    // The referenced type (a component class, an interface, GameObject or an asset class).
    const TypeInfo& (*refTargetType)() = nullptr;
};

// A field of some type, by address.
struct FieldView {
    const FieldType* type;
    void* data;

    FieldKind kind() const { return type->kind; }
    template <typename T>
    T& As() const {
        return *static_cast<T*>(data);
    }
};

template <typename T>
const FieldType& FieldTypeOf();

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <typename T>
    void Field(std::string_view name, T& value) {
        OnField(name, FieldView{&FieldTypeOf<T>(), &value});
    }

    virtual void OnField(std::string_view name, FieldView field) = 0;
};

// Calls `record.VisitFields(visitor)` for anything that has fields (components, assets,
// records).
template <typename T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

namespace Detail {

template <typename T>
struct IsStdVector : std::false_type {};
template <typename T, typename A>
struct IsStdVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <typename E>
concept NamedEnum = requires(E e) {
    { DescribeEnum(e) } -> std::convertible_to<std::span<const EnumEntry>>;
};

template <typename T>
constexpr bool ALWAYS_FALSE = false;

template <typename T>
FieldType MakeFieldType() {
    if constexpr (std::is_same_v<T, bool>) {
        return {FieldKind::Bool, "bool"};
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return {FieldKind::Int32, "int"};
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return {FieldKind::Int64, "int64"};
    } else if constexpr (std::is_same_v<T, float>) {
        return {FieldKind::Float, "float"};
    } else if constexpr (std::is_same_v<T, double>) {
        return {FieldKind::Double, "double"};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {FieldKind::String, "string"};
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return {FieldKind::Vec2, "Vector2"};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return {FieldKind::Vec3, "Vector3"};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return {FieldKind::Quat, "Quaternion"};
    } else if constexpr (std::is_same_v<T, Color>) {
        return {FieldKind::Rgba, "Color"};
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        FieldType type{FieldKind::Enum, "enum"};
        if constexpr (NamedEnum<T>) {
            type.enumEntries = []() -> std::span<const EnumEntry> { return DescribeEnum(T{}); };
        }
        type.getEnum = [](const void* f) { return static_cast<std::int64_t>(*static_cast<const T*>(f)); };
        type.setEnum = [](void* f, std::int64_t v) {
            *static_cast<T*>(f) = static_cast<T>(static_cast<U>(v));
        };
        type.enumMin = static_cast<std::int64_t>(std::numeric_limits<U>::min());
        if constexpr (std::is_unsigned_v<U> && sizeof(U) >= sizeof(std::int64_t)) {
            type.enumMax = std::numeric_limits<std::int64_t>::max();
        } else {
            type.enumMax = static_cast<std::int64_t>(std::numeric_limits<U>::max());
        }
        return type;
    } else if constexpr (IsStdVector<T>::value) {
        using E = typename IsStdVector<T>::Element;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> fields are not supported");
        FieldType type{FieldKind::List, "list"};
        type.element = []() { return &FieldTypeOf<E>(); };
        type.listSize = [](const void* l) { return static_cast<const T*>(l)->size(); };
        type.listResize = [](void* l, std::size_t n) { static_cast<T*>(l)->resize(n); };
        type.listAt = [](void* l, std::size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
        return type;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        FieldType type{FieldKind::ComponentRef, "reference"};
        if constexpr (std::is_same_v<std::remove_cv_t<Target>, GameObject>) {
            type.kind = FieldKind::ObjectRef;
        } else if constexpr (std::is_base_of_v<SettingsAsset, Target>) {
            type.kind = FieldKind::AssetRef;
        }
        type.refTargetType = []() -> const TypeInfo& { return TypeRegistry::Of<Target>(); };
        type.getRef = [](const void* f) -> Object* {
            Target* target = static_cast<const T*>(f)->Get();
            if (target == nullptr) return nullptr;
            if constexpr (std::is_base_of_v<Object, Target>) {
                return const_cast<std::remove_cv_t<Target>*>(target);
            } else {
                return dynamic_cast<Object*>(target);
            }
        };
        type.setRef = [](void* f, Object* target) {
            T& ref = *static_cast<T*>(f);
            if (target == nullptr) {
                ref = T{};
                return true;
            }
            auto* typed = dynamic_cast<Target*>(target);
            if (typed == nullptr) return false;
            ref = T{typed};
            return true;
        };
        return type;
    } else if constexpr (HasFields<T>) {
        FieldType type{FieldKind::Record, "record"};
        type.visitRecord = [](void* r, FieldVisitor& v) { static_cast<T*>(r)->VisitFields(v); };
        return type;
    } else {
        static_assert(ALWAYS_FALSE<T>,
                      "unsupported field type: use bool, int32/int64, float/double, std::string, an "
                      "enum, Vector2/Vector3/Quaternion/Color, std::vector, a record with "
                      "VisitFields, or Ref<T>");
    }
}

}  // namespace Detail

template <typename T>
const FieldType& FieldTypeOf() {
    static const FieldType type = Detail::MakeFieldType<std::remove_cv_t<T>>();
    return type;
}

}  // namespace Platform
