/*
 * Converts settings fields to and from JSON without knowing their C++ types. FieldTarget::Visit
 * hands every declared field to a JsonWriter or JsonReader, which passes it to WriteFieldValue or
 * ReadFieldValue; these switch on the field's kind and call themselves again for list elements and
 * record members. Bad input leaves through Fail as a LoadError naming the file, object, component
 * and field. Reading writes into the target as it goes, so an error can leave earlier fields
 * already changed; SetFieldFromText adds its own restore step for that reason.
 */
#include "platform/scene/field_json.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "platform/codec/json.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

using nlohmann::json;

// Default for resolvers that don't supply templates of their own. Templates::Get returns a
// reference, so this result is not null.
GameObject* ReferenceResolver::FindTemplate(std::string_view name) { return &Templates::Get(name); }

// Starts with the object's own name and puts each parent's name in front while climbing, so a root
// object's path is just its name.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

namespace Detail {

const char* JsonKindName(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::binary:
            return "binary data";
        case json::value_t::discarded:
            return "nothing";
        // Signed, unsigned and floating-point values are separate json types and all end here.
        default:
            return "a number";
    }
}

namespace {

// Being noreturn, this lets the readers below end in a Fail call without a dummy return value.
[[noreturn]] void Fail(const FieldContext& context, const std::string& field, const std::string& problem) {
    throw LoadError(context.file, context.objectPath, context.component, field, problem);
}

std::string Got(const json& value) { return std::string(", got ") + JsonKindName(value); }

// Whole numbers are accepted too, so 5 is fine for a float field. The finite check matters for
// json values built in code, which can hold NaN or infinity although JSON text cannot write them.
double ReadNumber(const json& value, const FieldContext& context, const std::string& field) {
    if (!value.is_number()) Fail(context, field, "expected a number" + Got(value));
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(context, field, "expected a finite number");
    return number;
}

float ReadFloat(const json& value, const FieldContext& context, const std::string& field) {
    const double number = ReadNumber(value, context, field);
    // The range is checked while the number is still a double, because converting an out-of-range
    // double to float is undefined. 1e39 is refused here; 0.1 passes and is rounded to the nearest
    // float.
    if (std::abs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(context, field, "number out of range for a float");
    }
    return static_cast<float>(number);
}

// Brings the three json number forms to one int64, then checks it against min and max. Each form
// needs its own guard before the conversion, since a value that has already wrapped could pass the
// final check.
std::int64_t ReadInteger(const json& value, const FieldContext& context, const std::string& field,
                         std::int64_t min, std::int64_t max) {
    std::int64_t result = 0;
    // This test has to come first: is_number_integer is also true for unsigned values.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Compared as unsigned, because 2^63 and above would turn negative when cast. This relies
        // on max not being negative.
        if (u > static_cast<std::uint64_t>(max)) Fail(context, field, "integer out of range");
        result = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        result = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 5.0 is taken as 5, while 5.5 is refused rather than rounded.
        if (!std::isfinite(d) || d != std::floor(d))
            Fail(context, field, "expected an integer, got a fraction");
        // The limit sits slightly below 2^63 (about 9.223e18), so the cast that follows cannot
        // overflow.
        if (d < -9.2e18 || d > 9.2e18) Fail(context, field, "integer out of range");
        result = static_cast<std::int64_t>(d);
    } else {
        Fail(context, field, "expected an integer" + Got(value));
    }
    // For an enum stored in a std::uint8_t, 300 stops here with "integer 300 out of range 0..255".
    if (result < min || result > max) {
        Fail(context, field,
             "integer " + std::to_string(result) + " out of range " + std::to_string(min) + ".." +
                 std::to_string(max));
    }
    return result;
}

// Reads N floats from an array or from an object with named components. The two forms differ in
// strictness: an array must have exactly N elements, while an object may leave components out.
template <int N>
glm::vec<N, float> ReadVector(const json& value, const FieldContext& context, const std::string& field) {
    static constexpr const char* NAMES[] = {"x", "y", "z", "w"};
    glm::vec<N, float> v{};
    if (value.is_array()) {
        if (value.size() != static_cast<std::size_t>(N)) {
            Fail(context, field,
                 "expected " + std::to_string(N) + " numbers, got " + std::to_string(value.size()));
        }
        for (int i = 0; i < N; ++i) v[i] = ReadFloat(value[static_cast<std::size_t>(i)], context, field);
        return v;
    }
    // Components not named stay 0 and don't keep the field's old value, because v is a fresh
    // vector: {"y": 2} read as a Vector3 gives (0, 2, 0).
    if (value.is_object()) {
        for (const auto& [key, element] : value.items()) {
            bool known = false;
            // Only the first N names are tried, so "z" is an unknown component for a Vector2.
            for (int i = 0; i < N; ++i) {
                if (key == NAMES[i]) {
                    v[i] = ReadFloat(element, context, field + "." + key);
                    known = true;
                }
            }
            if (!known) Fail(context, field, "unknown vector component \"" + key + "\"");
        }
        return v;
    }
    Fail(context, field, std::string("expected [") + (N == 2 ? "x, y" : "x, y, z") + "]" + Got(value));
}

// Returns 0 to 15, or -1 for a character that is not a hex digit; ReadColor uses the -1 to refuse
// the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color ReadColor(const json& value, const FieldContext& context, const std::string& field) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha starts at 1, so the six-digit form is opaque.
            float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            bool valid = true;
            // Each step reads the two digits after position i into channel i / 2. "#FF8000" runs
            // with i = 0, 2, 4 and gives 255/255 = 1, 128/255 = about 0.502 and 0; with nine
            // characters a fourth step at i = 6 fills alpha.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                const int hi = HexDigit(text[i + 1]);
                const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    valid = false;
                    break;
                }
                channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (valid) return {channels[0], channels[1], channels[2], channels[3]};
        }
        Fail(context, field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + text + "\"");
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        Color c;
        c.r = ReadFloat(value[0], context, field);
        c.g = ReadFloat(value[1], context, field);
        c.b = ReadFloat(value[2], context, field);
        // With three numbers, alpha keeps the value a default-constructed Color has.
        if (value.size() == 4) c.a = ReadFloat(value[3], context, field);
        return c;
    }
    Fail(context, field, "expected a colour [r, g, b(, a)] or \"#RRGGBB\"" + Got(value));
}

// The element count picks the meaning: four numbers are a quaternion, while any other array or an
// object is read as Euler degrees, where ReadVector insists on three for an array. An object such
// as {"y": 90} turns about one axis and leaves the others at 0.
Quaternion ReadRotation(const json& value, const FieldContext& context, const std::string& field) {
    if (value.is_array() && value.size() == 4) {
        const glm::vec4 q = ReadVector<4>(value, context, field);
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A length near zero has no direction to normalize; dividing by it would put NaN or
        // meaningless values into the field.
        if (length < 1e-6f) Fail(context, field, "a quaternion [x, y, z, w] must not be zero");
        // The constructor takes w first, whereas the file form has it last. Normalizing means [0,
        // 0, 0, 2] is stored as [0, 0, 0, 1].
        return glm::normalize(Quaternion(q.w, q.x, q.y, q.z));
    }
    if (!value.is_array() && !value.is_object()) {
        Fail(context, field, "expected Euler angles [x, y, z] in degrees" + Got(value));
    }
    return Math::Euler(ReadVector<3>(value, context, field));
}

std::string TargetName(const FieldType& type) {
    return type.refTargetType ? type.refTargetType().name() : "object";
}

GameObject* ResolvePath(std::string_view path, ReferenceResolver* resolver) {
    // A given resolver has the last word: if it finds nothing, the running world is not searched
    // instead.
    if (resolver != nullptr) return resolver->FindObject(path);
    return CurrentWorld().FindByPath(path);
}

// Works in stages: sort the JSON into four name strings, then handle an asset, then find the
// object or template root, and last pick a component on it. Each stage returns or fails when it
// settles the matter, so later stages can rely on what earlier ones ruled out.
void ReadReference(const json& value, FieldView field, const FieldContext& context,
                   const std::string& fieldName, ReferenceResolver* resolver) {
    const FieldType& type = *field.type;
    if (value.is_null()) {
        type.setRef(field.data, nullptr);
        return;
    }

    std::string path;
    std::string templateName;
    std::string assetName;
    std::string componentName;
    // A bare string is an asset name for an asset field and an object path for the other reference
    // kinds.
    if (value.is_string()) {
        (type.kind == FieldKind::AssetRef ? assetName : path) = value.get<std::string>();
    } else if (value.is_object()) {
        for (const auto& [key, element] : value.items()) {
            std::string* slot = key == "path"        ? &path
                                : key == "template"  ? &templateName
                                : key == "asset"     ? &assetName
                                : key == "component" ? &componentName
                                                     : nullptr;
            if (slot == nullptr) Fail(context, fieldName, "unknown reference key \"" + key + "\"");
            if (!element.is_string())
                Fail(context, fieldName, "\"" + key + "\" must be a string" + Got(element));
            *slot = element.get<std::string>();
        }
        // Counts the non-empty forms. {"component": "Damageable"} alone gives 0 and "path"
        // together with "template" gives 2; both are refused. An empty string counts as not given.
        const int forms = !path.empty() + !templateName.empty() + !assetName.empty();
        if (forms != 1)
            Fail(context, fieldName, "a reference needs exactly one of \"path\", \"template\", \"asset\"");
    } else {
        Fail(
            context, fieldName,
            "expected a reference (an object path, {\"template\": ...}, an asset name or null)" + Got(value));
    }

    const std::string expected = TargetName(type);
    if (!assetName.empty()) {
        if (!componentName.empty()) Fail(context, fieldName, "an asset reference takes no \"component\"");
        // A field of another kind has no asset class to ask for, so the asset is loaded as a plain
        // SettingsAsset and setRef decides whether it fits, as it may for a field that refers to
        // an interface.
        const TypeInfo& assetType =
            type.kind == FieldKind::AssetRef ? type.refTargetType() : TypeRegistry::Of<SettingsAsset>();
        SettingsAsset& asset = SettingsAssets::Load(assetName, assetType);
        if (!type.setRef(field.data, &asset)) {
            Fail(context, fieldName,
                 "asset \"" + assetName + "\" is a " + asset.type().name() + ", not a " + expected);
        }
        return;
    }

    GameObject* object = nullptr;
    std::string where;
    if (!templateName.empty()) {
        object = resolver != nullptr ? resolver->FindTemplate(templateName) : &Templates::Get(templateName);
        where = "template \"" + templateName + "\"";
    } else {
        object = ResolvePath(path, resolver);
        if (object == nullptr) Fail(context, fieldName, "no object \"" + path + "\" to refer to");
        where = "object \"" + path + "\"";
    }
    // Reached by an asset field given a path or template. It comes after the lookup, so a path
    // that doesn't exist is reported as a missing object first.
    if (type.kind == FieldKind::AssetRef)
        Fail(context, fieldName, "expected the name of a " + expected + " asset");
    if (type.kind == FieldKind::ObjectRef) {
        if (!componentName.empty()) Fail(context, fieldName, "a GameObject reference takes no \"component\"");
        // The result needs no check, because a GameObject is what this kind of field refers to.
        type.setRef(field.data, object);
        return;
    }

    const TypeInfo* wanted = nullptr;
    if (!componentName.empty()) {
        wanted = TypeRegistry::Find(componentName);
        if (wanted == nullptr) Fail(context, fieldName, "unknown component type \"" + componentName + "\"");
    }
    // Takes the first component, in the object's order, that matches the named type (if one was
    // given) and that setRef accepts for the field. With two suitable components the earlier one
    // wins, and naming their shared type does not change that.
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component& candidate = object->GetComponentAt(i);
        if (wanted != nullptr && !wanted->IsInstance(candidate)) continue;
        if (type.setRef(field.data, &candidate)) return;
    }
    Fail(context, fieldName,
         where + " has no " + (componentName.empty() ? expected : componentName + " usable as " + expected));
}

// Reads one JSON object into the fields of one target or record. Visit the fields first and call
// RejectUnknown afterwards; before the visit every key would look unknown. The values and context
// are held by reference and must outlive the reader.
class JsonReader final : public FieldVisitor {
public:
    JsonReader(const json& values, const FieldContext& context, ReferenceResolver* resolver,
               std::string prefix)
        : _values(values), _context(context), _resolver(resolver), _prefix(std::move(prefix)) {}

    void OnField(std::string_view name, FieldView field) override {
        auto it = _values.find(name);
        // A field missing from the JSON keeps its current value.
        if (it == _values.end()) return;
        _used.emplace(name);
        ReadFieldValue(*it, field, _context, _prefix + std::string(name), _resolver);
    }

    void RejectUnknown() const {
        for (const auto& [key, value] : _values.items()) {
            (void)value;
            // Reports the first key that no visited field asked for, such as a misspelt name. The
            // known fields have already been written by then.
            if (_used.count(key) == 0) Fail(_context, _prefix + key, "unknown field");
        }
    }

private:
    const json& _values;
    const FieldContext& _context;
    ReferenceResolver* _resolver;
    // Leads from the outermost field to this record, with a trailing dot, so errors read like
    // "stats.health"; empty at the top level.
    std::string _prefix;
    std::set<std::string, std::less<>> _used;
};

class JsonWriter final : public FieldVisitor {
public:
    void OnField(std::string_view name, FieldView field) override {
        out[std::string(name)] = WriteFieldValue(field);
    }
    // Starts as an object so that a target without fields is written as {} and not as null.
    json out = json::object();
};

// Doesn't look into the values, so a record adds its own name but not those of its members.
class NameCollector final : public FieldVisitor {
public:
    void OnField(std::string_view name, FieldView) override { names.emplace_back(name); }
    std::vector<std::string> names;
};

// Writes the reference forms that ReadReference understands: an asset as its bare name, a plain
// object as its path string, and a template or component as an object with keys.
json WriteReference(FieldView field) {
    Object* target = field.type->getRef(field.data);
    if (target == nullptr) return nullptr;
    if (auto* asset = dynamic_cast<SettingsAsset*>(target)) return asset->name();
    const GameObject* object = dynamic_cast<GameObject*>(target);
    const Component* component = dynamic_cast<Component*>(target);
    // A component is located through the object that owns it; its type name is added further down.
    if (component != nullptr) object = &component->gameObject();
    if (object == nullptr) return nullptr;
    json ref = json::object();
    // Only the root of a template gets the "template" form. Objects below it are written as a
    // path.
    if (object->IsTemplate() && object->transform().parent() == nullptr) {
        ref["template"] = object->name();
    } else {
        ref["path"] = ObjectPath(*object);
    }
    if (component != nullptr) ref["component"] = std::string(component->typeName());
    // A plain object needs no keys, so {"path": "Player/Body"} shrinks to "Player/Body". The
    // template form stays an object, since a bare string would be read back as a path.
    if (component == nullptr && ref.contains("path")) return ref["path"];
    return ref;
}

}  // namespace

// Checks the JSON against the field's kind before assigning, so a refused number, string, vector
// or colour leaves the field untouched. Lists and records are filled piece by piece and can be
// left half written.
void ReadFieldValue(const json& value, FieldView field, const FieldContext& context,
                    const std::string& fieldName, ReferenceResolver* resolver) {
    const FieldType& type = *field.type;
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) Fail(context, fieldName, "expected true or false" + Got(value));
            field.As<bool>() = value.get<bool>();
            return;
        case FieldKind::Int32:
            // The cast loses nothing, because ReadInteger has already held the value within the
            // int32 limits.
            field.As<std::int32_t>() = static_cast<std::int32_t>(
                ReadInteger(value, context, fieldName, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()));
            return;
        case FieldKind::Int64:
            field.As<std::int64_t>() =
                ReadInteger(value, context, fieldName, std::numeric_limits<std::int64_t>::min(),
                            std::numeric_limits<std::int64_t>::max());
            return;
        case FieldKind::Float:
            field.As<float>() = ReadFloat(value, context, fieldName);
            return;
        case FieldKind::Double:
            field.As<double>() = ReadNumber(value, context, fieldName);
            return;
        case FieldKind::String:
            if (!value.is_string()) Fail(context, fieldName, "expected a string" + Got(value));
            field.As<std::string>() = value.get<std::string>();
            return;
        case FieldKind::Enum: {
            const std::span<const EnumEntry> entries =
                type.enumEntries ? type.enumEntries() : std::span<const EnumEntry>{};
            // Names must match exactly. On a miss, the error lists the known names, or asks for a
            // number if the enum has none.
            if (value.is_string()) {
                const std::string name = value.get<std::string>();
                for (const EnumEntry& entry : entries) {
                    if (entry.name == name) {
                        type.setEnum(field.data, entry.value);
                        return;
                    }
                }
                std::string known;
                for (const EnumEntry& entry : entries)
                    known += (known.empty() ? "" : ", ") + std::string(entry.name);
                Fail(context, fieldName,
                     "unknown value \"" + name + "\"" +
                         (known.empty() ? " (give a number)" : " (expected one of: " + known + ")"));
            }
            if (!value.is_number()) Fail(context, fieldName, "expected an enum name or number" + Got(value));
            // A number is checked against the enum's underlying integer type and not against its
            // named entries, so a value without a name is accepted.
            type.setEnum(field.data, ReadInteger(value, context, fieldName, type.enumMin, type.enumMax));
            return;
        }
        case FieldKind::Vec2:
            field.As<Vector2>() = ReadVector<2>(value, context, fieldName);
            return;
        case FieldKind::Vec3:
            field.As<Vector3>() = ReadVector<3>(value, context, fieldName);
            return;
        case FieldKind::Quat:
            field.As<Quaternion>() = ReadRotation(value, context, fieldName);
            return;
        case FieldKind::Rgba:
            field.As<Color>() = ReadColor(value, context, fieldName);
            return;
        case FieldKind::List: {
            if (!value.is_array()) Fail(context, fieldName, "expected an array" + Got(value));
            // Resizing comes before any element address is taken, since a later resize could move
            // the elements. Elements that already existed survive it, so a record in the list
            // keeps the members its JSON doesn't name.
            type.listResize(field.data, value.size());
            const FieldType* element = type.element();
            for (std::size_t i = 0; i < value.size(); ++i) {
                // The index goes into the name, so an error in the third element points at
                // "items[2]".
                ReadFieldValue(value[i], FieldView{element, type.listAt(field.data, i)}, context,
                               fieldName + "[" + std::to_string(i) + "]", resolver);
            }
            return;
        }
        case FieldKind::Record: {
            if (!value.is_object()) Fail(context, fieldName, "expected an object" + Got(value));
            // Each record gets a reader of its own, so its used names are checked apart from those
            // of the enclosing object.
            JsonReader reader(value, context, resolver, fieldName + ".");
            type.visitRecord(field.data, reader);
            reader.RejectUnknown();
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            ReadReference(value, field, context, fieldName, resolver);
            return;
    }
}

// Counterpart of ReadFieldValue, choosing for each kind a form that function accepts.
json WriteFieldValue(FieldView field) {
    const FieldType& type = *field.type;
    switch (type.kind) {
        case FieldKind::Bool:
            return field.As<bool>();
        case FieldKind::Int32:
            return field.As<std::int32_t>();
        case FieldKind::Int64:
            return field.As<std::int64_t>();
        case FieldKind::Float:
            return field.As<float>();
        case FieldKind::Double:
            return field.As<double>();
        case FieldKind::String:
            return field.As<std::string>();
        case FieldKind::Enum: {
            const std::int64_t number = type.getEnum(field.data);
            if (type.enumEntries) {
                // If two entries share a value, the first one's name is written. A value without
                // an entry falls through to the plain number.
                for (const EnumEntry& entry : type.enumEntries()) {
                    if (entry.value == number) return std::string(entry.name);
                }
            }
            return number;
        }
        case FieldKind::Vec2: {
            const Vector2& v = field.As<Vector2>();
            return json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const Vector3& v = field.As<Vector3>();
            return json::array({v.x, v.y, v.z});
        }
        case FieldKind::Quat: {
            // Rotations are written as Euler angles, so reading them back gives nearly, but not
            // exactly, the same quaternion.
            const Vector3 e = Math::EulerAngles(field.As<Quaternion>());
            return json::array({e.x, e.y, e.z});
        }
        case FieldKind::Rgba: {
            const Color& c = field.As<Color>();
            return json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::List: {
            json list = json::array();
            const FieldType* element = type.element();
            const std::size_t size = type.listSize(field.data);
            for (std::size_t i = 0; i < size; ++i)
                list.push_back(WriteFieldValue({element, type.listAt(field.data, i)}));
            return list;
        }
        case FieldKind::Record: {
            JsonWriter writer;
            type.visitRecord(field.data, writer);
            return writer.out;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            return WriteReference(field);
    }
    // Becomes a JSON null; reached only if kind holds none of the listed values.
    return nullptr;
}

}  // namespace Detail

json FieldsToJson(FieldTarget target) {
    Detail::JsonWriter writer;
    target.Visit(writer);
    return writer.out;
}

// Fields are read in the order the target declares them, whatever the order in the JSON, and
// unknown keys are looked for at the end. A LoadError therefore doesn't undo fields set before it.
void FieldsFromJson(FieldTarget target, const json& values, const FieldContext& context,
                    ReferenceResolver* resolver) {
    if (!values.is_object())
        Detail::Fail(context, "",
                     std::string("expected an object of fields, got ") + Detail::JsonKindName(values));
    Detail::JsonReader reader(values, context, resolver, "");
    target.Visit(reader);
    reader.RejectUnknown();
}

// Wraps the parsed value in an object with one key and sends it through FieldsFromJson, so a debug
// edit follows the same rules as a data file and a wrong field name is refused as an unknown
// field.
void SetFieldFromText(FieldTarget target, std::string_view field, std::string_view jsonText) {
    const FieldContext context{"(debug edit)", "", ""};
    json value;
    try {
        value = ParseJson(jsonText);
    } catch (const JsonReadError& e) {
        // Turned into a LoadError so that callers have one error type to handle for bad syntax and
        // bad values alike.
        Detail::Fail(context, std::string(field),
                     "not valid JSON: " + std::string(jsonText) + " (" + e.problem() + ")");
    }
    json values = json::object();
    values[std::string(field)] = std::move(value);
    // A value refused partway (a bad list element or record field) would leave the field half
    // written, the list already resized; a refused edit puts the field back as it was. Only a
    // field that did change is written back: a rotation goes through its angles, not exactly.
    json before = FieldsToJson(target);
    try {
        // Without a resolver, object paths in the text refer to objects in the running world.
        FieldsFromJson(target, values, context, nullptr);
    } catch (const LoadError&) {
        const auto found = before.find(std::string(field));
        // An unknown field name isn't in the earlier state, so there is nothing to put back. For a
        // known one, the current JSON is compared with the saved JSON to see whether the failed
        // read changed it.
        if (found != before.end() && FieldsToJson(target).at(std::string(field)) != *found) {
            json restore = json::object();
            restore[std::string(field)] = std::move(*found);
            FieldsFromJson(target, restore, context, nullptr);
        }
        // Passes on the error from the edit itself once the old value is back.
        throw;
    }
}

std::vector<std::string> FieldNames(FieldTarget target) {
    Detail::NameCollector collector;
    target.Visit(collector);
    return collector.names;
}

}  // namespace Platform
