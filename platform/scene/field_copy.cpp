/*
 * Copies field values between two targets and clones whole object trees. Both sides are visited in
 * the same way and their fields paired by position. Cloning takes two passes: CloneInto creates
 * the objects and components and records which copy stands for which original, then CopyFields
 * fills in the values and uses that map to redirect references. References within the tree
 * therefore lead to the copies, while those leading outside it still name the original target.
 */
#include "platform/scene/field_copy.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform::Detail {

namespace {

// Drops the field names, so visiting order alone decides which fields are paired. The collected
// views point into the visited record: writing through one changes the record, and none may be
// used after it is gone.
class FieldCollector final : public FieldVisitor {
public:
    explicit FieldCollector(std::vector<FieldView>& out) : _out(out) {}
    void OnField(std::string_view, FieldView field) override { _out.push_back(field); }

private:
    std::vector<FieldView>& _out;
};

std::vector<FieldView> Collect(void* record, const FieldType& type) {
    std::vector<FieldView> fields;
    FieldCollector collector(fields);
    type.visitRecord(record, collector);
    return fields;
}

std::vector<FieldView> Collect(FieldTarget target) {
    std::vector<FieldView> fields;
    FieldCollector collector(fields);
    target.Visit(collector);
    return fields;
}

// The source's type picks the case and the target's is not checked, so callers must pair fields of
// the same type.
void CopyValue(const FieldView& from, const FieldView& to, const ObjectRemap* remap) {
    const FieldType& type = *from.type;
    switch (type.kind) {
        case FieldKind::Bool:
            to.As<bool>() = from.As<bool>();
            break;
        case FieldKind::Int32:
            to.As<std::int32_t>() = from.As<std::int32_t>();
            break;
        case FieldKind::Int64:
            to.As<std::int64_t>() = from.As<std::int64_t>();
            break;
        case FieldKind::Float:
            to.As<float>() = from.As<float>();
            break;
        case FieldKind::Double:
            to.As<double>() = from.As<double>();
            break;
        case FieldKind::String:
            to.As<std::string>() = from.As<std::string>();
            break;
        case FieldKind::Vec2:
            to.As<Vector2>() = from.As<Vector2>();
            break;
        case FieldKind::Vec3:
            to.As<Vector3>() = from.As<Vector3>();
            break;
        case FieldKind::Quat:
            to.As<Quaternion>() = from.As<Quaternion>();
            break;
        case FieldKind::Rgba:
            to.As<Color>() = from.As<Color>();
            break;
        case FieldKind::Enum:
            // The enum's C++ type is not known here, so the value passes through the type's own
            // accessors.
            type.setEnum(to.data, type.getEnum(from.data));
            break;
        case FieldKind::List: {
            const std::size_t size = type.listSize(from.data);
            // Resizing first gives each source element a place to go and drops surplus ones: a
            // target of five given a source of two ends with two.
            type.listResize(to.data, size);
            const FieldType* element = type.element();
            for (std::size_t i = 0; i < size; ++i) {
                CopyValue(FieldView{element, type.listAt(from.data, i)},
                          FieldView{element, type.listAt(to.data, i)}, remap);
            }
            break;
        }
        case FieldKind::Record: {
            const std::vector<FieldView> source = Collect(from.data, type);
            const std::vector<FieldView> target = Collect(to.data, type);
            for (std::size_t i = 0; i < source.size() && i < target.size(); ++i)
                CopyValue(source[i], target[i], remap);
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef: {
            // A null reference stays null, and one not found in the map is copied unchanged. If A
            // and B are both cloned, A's reference to B becomes one to B's copy; a reference to an
            // uncloned C still names C.
            Object* targetObject = type.getRef(from.data);
            if (remap != nullptr && targetObject != nullptr) {
                if (auto it = remap->find(targetObject); it != remap->end()) targetObject = it->second;
            }
            type.setRef(to.data, targetObject);
            break;
        }
    }
}

// Copies one object, then its children depth first. The root is called with no parentCopy, so its
// copy has no parent even when the original has one.
void CloneInto(const GameObject& original, GameObject* parentCopy,
               std::vector<std::unique_ptr<GameObject>>& out, ObjectRemap& remap,
               std::vector<std::pair<const Component*, Component*>>& componentPairs) {
    std::unique_ptr<GameObject> copy = GameObject::NewDetached(original.name());
    GameObject& c = *copy;
    c.SetTag(original.tag());
    c.SetLayer(original.layer());
    c.SetActive(original.activeSelf());
    c.transform().SetLocalPosition(original.transform().localPosition());
    c.transform().SetLocalRotation(original.transform().localRotation());
    c.transform().SetLocalScale(original.transform().localScale());
    if (parentCopy != nullptr) c.transform().SetParent(&parentCopy->transform(), false);
    remap.emplace(&original, &c);
    for (std::size_t i = 0; i < original.componentCount(); ++i) {
        const Component& source = original.GetComponentAt(i);
        // Checked before adding, since the copy is created from its type alone. The throw leaves
        // CloneTree as well, whose local list then drops the copies already finished.
        if (!source.type().CanCreate()) {
            throw std::logic_error("cannot clone \"" + original.name() + "\": component " +
                                   std::string(source.typeName()) + " has no default constructor");
        }
        Component& added = c.AddComponent(source.type());
        added.SetEnabled(source.enabled());
        remap.emplace(&source, &added);
        // Only noted for now: a field may refer to an object later in the tree that has no copy
        // yet.
        componentPairs.emplace_back(&source, &added);
    }
    // Added before the children, so parents precede them and the root copy is first: A with
    // children B and D, where B has child C, gives A, B, C, D. The reference c stays valid because
    // only the owning pointer moves.
    out.push_back(std::move(copy));
    for (const Transform* child : original.transform().children()) {
        CloneInto(child->gameObject(), &c, out, remap, componentPairs);
    }
}

}  // namespace

// Fields beyond the shorter side are left alone. Without a remap, references are copied as they
// are.
void CopyFields(FieldTarget from, FieldTarget to, const ObjectRemap* remap) {
    const std::vector<FieldView> source = Collect(from);
    const std::vector<FieldView> target = Collect(to);
    for (std::size_t i = 0; i < source.size() && i < target.size(); ++i)
        CopyValue(source[i], target[i], remap);
}

std::vector<std::unique_ptr<GameObject>> CloneTree(const GameObject& original, ObjectRemap* remapOut) {
    std::vector<std::unique_ptr<GameObject>> out;
    ObjectRemap remap;
    std::vector<std::pair<const Component*, Component*>> componentPairs;
    CloneInto(original, nullptr, out, remap, componentPairs);
    // Fields last, once every object and component of the copy exists to be referred to.
    for (const auto& [source, copy] : componentPairs) {
        // The cast is needed because both sides are passed as the same FieldTarget type; the
        // source is only read.
        CopyFields(const_cast<Component&>(*source), *copy, &remap);
    }
    // Handed over last, because the field copies above still need the map.
    if (remapOut != nullptr) *remapOut = std::move(remap);
    return out;
}

}  // namespace Platform::Detail
