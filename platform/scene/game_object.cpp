/*
 * Keeps an object's flags and component list and tells its world when a change there may call for
 * hooks. Changes to the active flag or the parent go to the world's OnActiveChanged, and the world
 * sets the resulting hierarchy state through SetActiveInHierarchy. Without a world the same calls
 * only change state, so a tree can be built detached and joined later through JoinWorld.
 */
#include "platform/scene/game_object.hpp"

#include <stdexcept>
#include <string>

#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

GameObject::GameObject(std::string name, World* world)
    : _transform(*this), _world(world), _name(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first (while the object is still whole), children were detached by the
    // world before an object is freed.
    _components.clear();
}

GameObject& GameObject::Create(std::string name) { return CurrentWorld().CreateGameObject(std::move(name)); }

std::unique_ptr<GameObject> GameObject::NewDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr));
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range("layer " + std::to_string(layer) + " of \"" + _name + "\" is not in 0..31");
    }
    _layer = layer;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    if (_world != nullptr) _world->OnActiveChanged(*this);
}

void GameObject::SetActiveInHierarchy(bool active) {
    if (_activeInHierarchy == active) return;
    _activeInHierarchy = active;
    for (const auto& c : _components) c->RefreshHooksDue();
}

Scene GameObject::scene() const {
    if (_world == nullptr) return {};
    // The root's flag decides, so a child of a kept root reports DontDestroyOnLoad whatever its
    // own flag says.
    if (_transform.root().gameObject().kept()) return Scene{-1, "DontDestroyOnLoad", -1};
    return _world->activeScene();
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> component = type.CreateComponent();
    Component& result = *component;
    AttachComponent(std::move(component), type);
    return result;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.AttachTo(*this, type);
    // Listed before the world hears of it, so code run from OnComponentAdded can find the
    // component on its object. The reference c outlives the move, since only the owning pointer
    // moves.
    _components.push_back(std::move(component));
    if (_world != nullptr) _world->OnComponentAdded(c);
}

void GameObject::JoinWorld(World& world, std::uint64_t serial) {
    _world = &world;
    _serial = serial;
}

void GameObject::OnReparented(bool wasKept) {
    // Only an object that is now a root takes the flag over; under a parent its own flag stays as
    // it was.
    if (_transform.parent() == nullptr) _kept = wasKept;
    if (_world != nullptr) _world->OnActiveChanged(*this);
}

void GameObject::RemoveComponent(const Component& component) {
    std::erase_if(_components, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

void GameObject::SendTriggerEnter(Collider& other) {
    if (_world == nullptr || !_activeInHierarchy) return;
    // Index loop: a handler may add components.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        // Refers to the component, not to its slot: an add in the handler may reallocate the
        // vector, but the component itself stays put.
        Component& c = *_components[i];
        if (c.destroyed() || !c.awake()) continue;
        c.OnTriggerEnter(other);
    }
}

GameObject* GameObject::Find(std::string_view name) { return CurrentWorld().Find(name); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return CurrentWorld().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return CurrentWorld().FindGameObjectsWithTag(tag);
}

}  // namespace Platform
