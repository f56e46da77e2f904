#pragma once
// Settings fields as JSON: listing and editing fields for debugging, and the value rules that
// data files follow.
//
// Values in files: numbers for int/float fields (an int field refuses fractions and values out
// of range), true/false, strings; an enum by its name or by number; Vector2/Vector3 as [x, y(, z)]
// or {"x": .., "y": .., "z": ..}; a Quaternion as Euler degrees [x, y, z] (or [x, y, z, w]);
// a Color as [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"; a list as an array; a record as an object.
// References: null for none; a GameObject or component as an object path in the same file
// ("Player/Body") or {"path": "Player/Body", "component": "Damageable"}; a template as
// {"template": "Zombie"} (optionally with "component"); a settings asset by name ("Core").

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/scene/field_visitor.hpp"

namespace Platform {

class GameObject;

// Anything with a `VisitFields(FieldVisitor&)` member, type-erased.
class FieldTarget {
public:
    template <typename T>
    requires HasFields<T> FieldTarget(T& target)  // NOLINT(google-explicit-constructor)
        : _object(&target), _visit([](void* o, FieldVisitor& v) { static_cast<T*>(o)->VisitFields(v); }) {}

    void Visit(FieldVisitor& visitor) const { _visit(_object, visitor); }

private:
    void* _object;
    void (*_visit)(void*, FieldVisitor&);
};

// Resolves object paths and templates for references while reading fields.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object at `path`, or nullptr.
    virtual GameObject* FindObject(std::string_view path) = 0;
    // The template's root (may throw LoadError).
    virtual GameObject* FindTemplate(std::string_view name);
};

// Where a field error happened, for LoadError messages.
struct FieldContext {
    std::string file;
    std::string objectPath;
    std::string component;
};

// Every field as JSON, in declaration order, references written as paths and names.
nlohmann::json FieldsToJson(FieldTarget target);
// Sets the fields named in `values` (an object). Unknown fields and bad values throw LoadError;
// fields not named keep their value. `resolver` may be null: object paths then resolve in the
// running world.
void FieldsFromJson(FieldTarget target, const nlohmann::json& values, const FieldContext& context,
                    ReferenceResolver* resolver = nullptr);
// Debug edit of one field from JSON text (e.g. "5", "[1, 2, 3]", "\"Player\""). Throws LoadError,
// and then leaves the field as it was.
void SetFieldFromText(FieldTarget target, std::string_view field, std::string_view jsonText);
// Names of the declared fields, in order.
std::vector<std::string> FieldNames(FieldTarget target);

// Path of names from the root to `object` ("Player/Body").
std::string ObjectPath(const GameObject& object);

namespace Detail {
// Reads one value into `field` by the rules above; `fieldName` names it in errors.
void ReadFieldValue(const nlohmann::json& value, FieldView field, const FieldContext& context,
                    const std::string& fieldName, ReferenceResolver* resolver);
nlohmann::json WriteFieldValue(FieldView field);
// "a string", "a number", ... for messages.
const char* JsonKindName(const nlohmann::json& value);
}  // namespace Detail

}  // namespace Platform
