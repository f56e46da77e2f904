/*
 * Turns scene and template JSON into detached game object trees and reports bad input as a
 * LoadError with file, object path, component and field. A TreeBuilder walks the entries
 * recursively, creating objects and components and setting names, tags, layers and transforms at
 * once. Component field values are queued and applied only when the whole tree stands, so
 * ApplyFields must follow the last BuildEntry, and Take comes last because it empties the builder.
 * While fields are applied, the builder itself resolves object paths. It owns the objects until
 * Take, so a throw on the way destroys the half-built tree.
 */
#include "platform/scene/scene_loader.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/codec/json.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/scene/field_copy.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform::Detail {

using nlohmann::json;

bool IsSafeAssetName(std::string_view name) {
    // The limit counts bytes without the ".json" that AssetFile appends. The leading dot rule also
    // refuses "." and "..".
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (const char c : name) {
        // Explicit ASCII ranges do not depend on the locale, and bytes of multi-byte characters
        // fail them. "Level 1" passes, while "a/b" fails at the slash.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path AssetFile(std::string_view folder, std::string_view name) {
    const std::filesystem::path file = AppPaths::AssetsDirectory() / folder / (std::string(name) + ".json");
    // Building the path above touches no file, so checking afterwards is early enough. The error
    // shows the folder rather than the path made from the refused name.
    if (!IsSafeAssetName(name)) {
        throw LoadError(DisplayPath(AppPaths::AssetsDirectory() / folder), "", "", "",
                        "invalid name \"" + std::string(name) +
                            "\" (letters, digits, space, '_', '-' and '.' only, not starting with '.')");
    }
    return file;
}

// Normalizes by text alone without asking the disk, so it also works for files that do not exist:
// "assets/./scenes/../a.json" becomes "assets/a.json".
std::string DisplayPath(const std::filesystem::path& file) { return file.lexically_normal().string(); }

json ParseJsonText(std::string_view text, const std::string& displayName) {
    try {
        return ParseJson(text, MAX_JSON_DEPTH);
    } catch (const JsonReadError& e) {
        // Callers then have one error type to handle for both syntax and content problems. The
        // component stays empty because the parser knows only JSON positions.
        throw LoadError(displayName, e.location(), "", e.field(), e.problem());
    }
}

json ParseJsonFile(const std::filesystem::path& file) {
    // Binary mode hands the parser the bytes unchanged. An empty file still opens, so it is the
    // parser that judges the empty text, not the check below.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(DisplayPath(file), "", "", "", "file not found or unreadable");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), DisplayPath(file));
}

namespace {

// Keys outside this set are errors, so a misspelt "positon" stops the load instead of leaving the
// object at its default place. A new entry key has to be added here as well as read in BuildEntry.
const std::set<std::string, std::less<>> OBJECT_KEYS{"name",     "tag",      "layer",    "active",
                                                     "position", "rotation", "scale",    "components",
                                                     "children", "template", "overrides"};

// Holds the state of one file's build. The raw pointers in _roots and _pending refer to objects
// owned through _objects; growing that vector moves the owning pointers but not the objects, so
// they stay valid.
class TreeBuilder final : public ReferenceResolver {
public:
    explicit TreeBuilder(std::string file) : _file(std::move(file)) {}

    // Builds one entry and, through recursion, its children. Until the name is known, errors use
    // `where`, the position in the file such as "objects[2]"; after that they use the path of
    // names such as "Room/Lamp".
    GameObject& BuildEntry(const json& entry, GameObject* parent, const std::string& parentPath,
                           const std::string& where) {
        if (!entry.is_object())
            Fail(where, "", "", std::string("expected an object entry, got ") + JsonKindName(entry));
        for (const auto& [key, value] : entry.items()) {
            (void)value;
            if (OBJECT_KEYS.count(key) == 0) Fail(where, "", "", "unknown key \"" + key + "\"");
        }

        const bool isInstance = entry.contains("template");
        std::string name = "GameObject";
        if (auto it = entry.find("name"); it != entry.end()) {
            if (!it->is_string())
                Fail(where, "", "name", std::string("expected a string, got ") + JsonKindName(*it));
            name = it->get<std::string>();
        }

        GameObject* object = nullptr;
        if (isInstance) {
            const json& templateValue = entry.at("template");
            if (!templateValue.is_string()) Fail(where, "", "template", "expected a template name");
            const std::string templateName = templateValue.get<std::string>();
            // An instance without its own name takes the template's name; a plain object falls
            // back to "GameObject".
            if (!entry.contains("name")) name = templateName;
            GameObject& source = Templates::Get(templateName);
            std::vector<std::unique_ptr<GameObject>> clone = CloneTree(source);
            // Relies on CloneTree putting the root first. The pointer is taken before the loop
            // below empties the clone vector, and it survives the move because only ownership
            // changes hands.
            object = clone.front().get();
            for (auto& o : clone) _objects.push_back(std::move(o));
            object->SetName(name);
        } else {
            if (entry.contains("overrides")) Fail(where, "", "", "\"overrides\" needs a \"template\"");
            _objects.push_back(GameObject::NewDetached(name));
            object = _objects.back().get();
        }
        if (parent != nullptr) {
            object->transform().SetParent(&parent->transform(), false);
        } else {
            // Only objects without a parent are listed, since FindObject starts each path at a
            // root and descends from there.
            _roots.push_back(object);
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // Names the file and object for errors raised while values are read. The component name is
        // empty because the keys below belong to the object itself.
        const FieldContext context{_file, path, ""};

        if (auto it = entry.find("tag"); it != entry.end()) {
            std::string tag;
            ReadFieldValue(*it, FieldView{&FieldTypeOf<std::string>(), &tag}, context, "tag", this);
            object->SetTag(std::move(tag));
        }
        if (auto it = entry.find("layer"); it != entry.end()) {
            std::int32_t layer = 0;
            ReadFieldValue(*it, FieldView{&FieldTypeOf<std::int32_t>(), &layer}, context, "layer", this);
            // Checked here because reading the value only makes sure that it is an int32: 31 is
            // accepted, 32 and -1 are refused.
            if (layer < 0 || layer > 31)
                Fail(path, "", "layer", "layer " + std::to_string(layer) + " is not in 0..31");
            object->SetLayer(layer);
        }
        if (auto it = entry.find("active"); it != entry.end()) {
            bool active = true;
            ReadFieldValue(*it, FieldView{&FieldTypeOf<bool>(), &active}, context, "active", this);
            object->SetActive(active);
        }
        Transform& t = object->transform();
        // Position, rotation and scale are local to the parent. A key that is absent leaves the
        // transform alone, so an instance keeps what its template gave it.
        if (auto it = entry.find("position"); it != entry.end()) {
            Vector3 v{};
            ReadFieldValue(*it, FieldView{&FieldTypeOf<Vector3>(), &v}, context, "position", this);
            t.SetLocalPosition(v);
        }
        if (auto it = entry.find("rotation"); it != entry.end()) {
            Quaternion q = Math::Identity();
            ReadFieldValue(*it, FieldView{&FieldTypeOf<Quaternion>(), &q}, context, "rotation", this);
            t.SetLocalRotation(q);
        }
        if (auto it = entry.find("scale"); it != entry.end()) {
            Vector3 v{1.0f, 1.0f, 1.0f};
            ReadFieldValue(*it, FieldView{&FieldTypeOf<Vector3>(), &v}, context, "scale", this);
            t.SetLocalScale(v);
        }

        if (auto it = entry.find("components"); it != entry.end()) {
            if (!it->is_array()) Fail(path, "", "components", "expected an array");
            for (const json& componentEntry : *it) AddComponent(*object, componentEntry, path);
        }
        // Runs before the children are built, so an override's "object" path can reach the objects
        // cloned from the template but not the extra children of this entry.
        if (auto it = entry.find("overrides"); it != entry.end()) {
            if (!it->is_array()) Fail(path, "", "overrides", "expected an array");
            for (const json& overrideEntry : *it) AddOverride(*object, overrideEntry, path);
        }
        if (auto it = entry.find("children"); it != entry.end()) {
            if (!it->is_array()) Fail(path, "", "children", "expected an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                // A child's provisional position extends the parent's path, as in
                // "Room/children[1]", until its own name has been read.
                BuildEntry((*it)[i], object, path, path + "/children[" + std::to_string(i) + "]");
            }
        }
        return *object;
    }

    // Pass 2: fields, once every object of the file exists to be referred to.
    void ApplyFields() {
        // Runs in the order in which entries were queued, so when two overrides set the same field
        // of one component, the later one is applied last.
        for (const Pending& p : _pending) FieldsFromJson(*p.component, p.fields, p.context, this);
    }

    // Resolves a path whose first part names a root: "Room/Lamp" looks for "Lamp" below the root
    // "Room". Root names may repeat; if the first match has no such descendant, the next root of
    // that name is tried. Returns null when nothing fits.
    GameObject* FindObject(std::string_view path) override {
        const std::size_t slash = path.find('/');
        // Without a slash the position is npos and substr yields the whole path, so the root
        // itself is meant.
        const std::string_view rootName = path.substr(0, slash);
        for (GameObject* root : _roots) {
            if (root->name() != rootName) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    // Hands over ownership. The builder must not be used for building or lookups afterwards, as
    // its raw pointers no longer refer to objects it keeps alive.
    std::vector<std::unique_ptr<GameObject>> Take() { return std::move(_objects); }

    [[noreturn]] void Fail(const std::string& path, const std::string& component, const std::string& field,
                           const std::string& problem) const {
        throw LoadError(_file, path, component, field, problem);
    }

private:
    // The fields are a copy of the JSON and the context carries its own names, so a queued item
    // does not depend on the entry it came from. The component pointer does not own.
    struct Pending {
        Component* component;
        json fields;
        FieldContext context;
    };

    // Splits an entry into its reserved keys and its fields.
    json FieldsOf(const json& entry, const std::set<std::string, std::less<>>& reserved,
                  const std::string& path, const std::string& component) const {
        json fields = json::object();
        auto add = [&](const std::string& key, const json& value) {
            // Both places feed one object, so a key found in both is refused rather than letting
            // one silently win. With "type" reserved, {"type": "Spinner", "speed": 90, "fields":
            // {"type": 2}} yields speed 90 and type 2.
            if (fields.contains(key)) Fail(path, component, key, "given twice (directly and in \"fields\")");
            fields[key] = value;
        };
        for (const auto& [key, value] : entry.items()) {
            if (key == "fields") {
                if (!value.is_object()) Fail(path, component, "fields", "expected an object");
                for (const auto& [k, v] : value.items()) add(k, v);
            } else if (reserved.count(key) == 0) {
                add(key, value);
            }
        }
        return fields;
    }

    // Shared by new components and overrides. Whether the type can be created is left to
    // AddComponent, because an override only looks for a component that already exists.
    const TypeInfo& ComponentType(const json& entry, const std::string& path) const {
        if (!entry.is_object())
            Fail(path, "", "components",
                 std::string("expected a component object, got ") + JsonKindName(entry));
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string())
            Fail(path, "", "", "a component entry needs a \"type\" name");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (type == nullptr || type->kind() != TypeKind::Component) {
            Fail(path, typeName, "", "unknown component type");
        }
        return *type;
    }

    void ReadEnabled(const json& entry, Component& component, const std::string& path) const {
        // An absent key changes nothing: a new component keeps its initial state and an overridden
        // one keeps the state it was cloned with.
        if (auto it = entry.find("enabled"); it != entry.end()) {
            if (!it->is_boolean())
                Fail(path, std::string(component.typeName()), "enabled", "expected true or false");
            component.SetEnabled(it->get<bool>());
        }
    }

    void AddComponent(GameObject& object, const json& entry, const std::string& path) {
        const TypeInfo& type = ComponentType(entry, path);
        if (!type.CanCreate()) Fail(path, type.name(), "", "component type cannot be created (abstract)");
        Component& component = object.AddComponent(type);
        ReadEnabled(entry, component, path);
        static const std::set<std::string, std::less<>> reserved{"type", "enabled", "fields"};
        // Only the values wait for the second pass. The component must exist now, so that
        // overrides and references can find it.
        _pending.push_back({&component, FieldsOf(entry, reserved, path, type.name()),
                            FieldContext{_file, path, type.name()}});
    }

    // Finds an existing component of the instance and queues new values for it; it adds no
    // component.
    void AddOverride(GameObject& instance, const json& entry, const std::string& path) {
        const TypeInfo& type = ComponentType(entry, path);
        GameObject* target = &instance;
        std::string targetPath = path;
        if (auto it = entry.find("object"); it != entry.end()) {
            if (!it->is_string()) Fail(path, type.name(), "object", "expected a path below the instance");
            const std::string relative = it->get<std::string>();
            if (!relative.empty()) {
                Transform* t = instance.transform().Find(relative);
                if (t == nullptr)
                    Fail(path + "/" + relative, type.name(), "", "no such object in the template");
                target = &t->gameObject();
                targetPath = path + "/" + relative;
            }
        }
        std::int64_t index = 0;
        if (auto it = entry.find("index"); it != entry.end()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0) {
                Fail(targetPath, type.name(), "index", "expected a non-negative integer");
            }
            index = it->get<std::int64_t>();
        }
        Component* component = nullptr;
        for (std::size_t i = 0; i < target->componentCount(); ++i) {
            Component& candidate = target->GetComponentAt(i);
            // The index drops only on components of the wanted type, because the type test
            // short-circuits. With index 1 the first match compares 1 and lowers it to 0, and the
            // second match is taken.
            if (type.IsInstance(candidate) && index-- == 0) {
                component = &candidate;
                break;
            }
        }
        if (component == nullptr) Fail(targetPath, type.name(), "", "no such component to override");
        ReadEnabled(entry, *component, targetPath);
        static const std::set<std::string, std::less<>> reserved{"type", "enabled", "fields", "object",
                                                                 "index"};
        _pending.push_back({component, FieldsOf(entry, reserved, targetPath, type.name()),
                            FieldContext{_file, targetPath, type.name()}});
    }

    std::string _file;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Pending> _pending;
};

}  // namespace

std::vector<std::unique_ptr<GameObject>> BuildScene(const json& document, const std::string& displayName) {
    TreeBuilder builder(displayName);
    if (!document.is_object()) builder.Fail("", "", "", "a scene file must hold an object with \"objects\"");
    for (const auto& [key, value] : document.items()) {
        (void)value;
        if (key != "objects") builder.Fail("", "", "", "unknown key \"" + key + "\"");
    }
    // A document without "objects" is accepted and gives an empty scene.
    if (auto it = document.find("objects"); it != document.end()) {
        if (!it->is_array()) builder.Fail("", "", "objects", "expected an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            builder.BuildEntry((*it)[i], nullptr, "", "objects[" + std::to_string(i) + "]");
        }
    }
    // Must wait until the loop has built all roots, since a field in the first root may refer to
    // an object in the last.
    builder.ApplyFields();
    return builder.Take();
}

std::vector<std::unique_ptr<GameObject>> BuildTemplate(const json& document, const std::string& displayName) {
    TreeBuilder builder(displayName);
    // The document is itself one entry, so it may in turn be an instance of another template. Its
    // root is the only one, and object paths inside the file start with that root's name.
    builder.BuildEntry(document, nullptr, "", "(root)");
    builder.ApplyFields();
    return builder.Take();
}

}  // namespace Platform::Detail
