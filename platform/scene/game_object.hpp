#pragma once
// A game object: name, tag, layer, active flag, a transform and a list of components.
//
// Objects are created by the engine's world (`GameObject::Create`, `Instantiate`, scene loads)
// or belong to a template (held outside any scene: no hooks run, finds never see them).
// The world owns every live object and a template store every template object; an object owns
// its components and its transform. Game code holds `Ref<GameObject>` or uses references
// briefly. Trees are built detached (`NewDetached`) and then adopted by the world.
//
// The object owns its flags (active in the hierarchy, awaiting removal, kept across loads,
// parked in a pool) and its component list; the world changes them only through the named
// steps of the "engine side" below, as it registers, removes, parks and respawns objects.
//
// Component lookups match the requested class, its subclasses and interfaces, in the order the
// components were added. Each component is tested by its type's number (see
// `Detail::ComponentAs`): a table read, whatever the depth of the class tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/object.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/transform.hpp"

namespace Platform {

class Collider;
class TypeInfo;
class World;
namespace Detail {
struct PooledClone;
}  // namespace Detail

class GameObject final : public Object {
public:
    // A new, active root object in the active scene of the running engine.
    // Throws std::logic_error when no engine runs.
    static GameObject& Create(std::string name = "GameObject");
    // A new object outside any world: the start of a template, or of a tree that a loader or a
    // clone builds and then hands to `World::Adopt`. Nothing runs on such a tree: SetActive,
    // SetEnabled and SetParent between its objects only set state, and no hook is called.
    static std::unique_ptr<GameObject> NewDetached(std::string name);

    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    // Layer number 0..31. Throws std::out_of_range for other values.
    int layer() const { return _layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    // Active itself and every ancestor active (always false for template objects).
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    // The scene this object belongs to (invalid for template objects).
    Scene scene() const;
    // True for objects of a template: they are data, not part of any running scene.
    bool IsTemplate() const { return _world == nullptr; }
    // True from the `Destroy` call until the object is removed at the end of the frame.
    bool IsDestroyPending() const { return _destroyPending; }

    // --- Components --------------------------------------------------------------------------
    // Adds a component; on an active object it gets Awake and OnEnable before this returns.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // Adds a component of a registered type (throws std::invalid_argument if it is abstract).
    Component& AddComponent(const TypeInfo& type);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;  // appends; no allocation once sized
    // This object first, then its descendants depth-first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        CollectInChildren(*this, includeInactive, out);  // appends; no allocation once sized
    }
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    std::size_t componentCount() const { return _components.size(); }
    Component& GetComponentAt(std::size_t index) const { return *_components.at(index); }

    // Calls OnTriggerEnter(other) on every component (enabled or not) of this object if it is
    // active in the hierarchy. For the physics system.
    void SendTriggerEnter(Collider& other);

    // --- Finds over the running world (active objects only, creation order) -----------------
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // --- Engine side -------------------------------------------------------------------------
    // The world the object lives in; nullptr for a template or a tree not yet adopted.
    World* world() const { return _world; }
    // Once, when the world adopts the object; `serial` is its registration count (the world's
    // lists are sorted by it).
    void JoinWorld(World& world, std::uint64_t serial);
    std::uint64_t serial() const { return _serial; }
    // Set by the world as parents change; the world runs the component hooks that follow.
    void SetActiveInHierarchy(bool active);
    // True when the object was not marked already.
    bool MarkDestroyPending() { return !std::exchange(_destroyPending, true); }
    bool kept() const { return _kept; }
    void Keep() { _kept = true; }
    // After a re-parent: a subtree taken off a kept tree stays kept, like the tree it came from,
    // and the hierarchy's active state is brought up to date.
    void OnReparented(bool wasKept);
    std::span<const std::unique_ptr<Component>> components() const { return _components; }
    // Frees a component the world has taken through its destroy hooks.
    void RemoveComponent(const Component& component);
    // Pooled clones (see World::Spawn): the clone this object is a member of, and whether it
    // waits to be parked or is parked.
    Detail::PooledClone* pool() const { return _pool; }
    void JoinPool(Detail::PooledClone& clone) { _pool = &clone; }
    bool parked() const { return _parked; }
    bool parkPending() const { return _parkPending; }
    void MarkParkPending() { _parkPending = true; }
    void MarkParked() {
        _parked = true;
        _parkPending = false;
    }
    // Handed out again: back in play with its original's active flag.
    void Unpark(bool activeSelf) {
        _activeSelf = activeSelf;
        _parked = false;
    }

private:
    GameObject(std::string name, World* world);

    void AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type);
    template <typename T>
    static const TypeInfo& TypeOf();
    // Template objects have no hierarchy state: their own flags decide.
    bool CountsAsActive() const { return IsTemplate() ? _activeSelf : _activeInHierarchy; }
    template <typename T>
    static void CollectInChildren(const GameObject& object, bool includeInactive, std::vector<T*>& out);

    // What the frame reads of thousands of objects (layer and flags, the placement, the
    // components) comes first, so that it shares as few cache lines as it can; names, tags and
    // the world's bookkeeping follow.
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyPending = false;
    bool _kept = false;  // kept across scene loads (meaningful on roots)
    // A member of a pooled clone (see World::Spawn): parked instead of freed when destroyed.
    bool _parked = false;
    bool _parkPending = false;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    World* _world = nullptr;
    Detail::PooledClone* _pool = nullptr;
    std::uint64_t _serial = 0;
    std::string _name;
    std::string _tag = "Untagged";
};

}  // namespace Platform

// ---------------------------------------------------------------------------------------------
// Templates

#include "platform/scene/type_registry.hpp"

namespace Platform {

template <typename T>
const TypeInfo& GameObject::TypeOf() {
    return TypeRegistry::Of<T>();
}

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    AttachComponent(std::move(component), TypeOf<T>());
    return result;
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components) {
        if (T* match = Detail::ComponentAs<T>(*c)) return match;
    }
    return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components) {
        if (T* match = Detail::ComponentAs<T>(*c)) out.push_back(match);
    }
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
}

template <typename T>
void GameObject::CollectInChildren(const GameObject& object, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !object.CountsAsActive()) return;
    object.GetComponents(out);
    for (Transform* child : object._transform.children()) {
        CollectInChildren(child->gameObject(), includeInactive, out);
    }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !CountsAsActive()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : _transform.children()) {
        if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(*this, includeInactive, out);
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &_transform; t != nullptr; t = t->parent()) {
        if (T* found = t->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
}

// Component shortcuts, defined here because they need GameObject (inline: game code reaches
// its transform many times a frame).
inline Transform& Component::transform() const { return _gameObject->transform(); }
inline const std::string& Component::name() const { return _gameObject->name(); }
inline bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }
template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return _gameObject->GetComponentInParent<T>();
}

}  // namespace Platform
