#include "platform/scene/game_object.hpp"

#include <stdexcept>
#include <string>

#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

GameObject::GameObject(std::string name, World* world)
    : name_(std::move(name)), world_(world), transform_(*this) {}

GameObject::~GameObject() {
    // Components go first (while the object is still whole), children were detached by the
    // world before an object is freed.
    components_.clear();
}

GameObject& GameObject::Create(std::string name) { return CurrentWorld().CreateGameObject(std::move(name)); }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range("layer " + std::to_string(layer) + " of \"" + name_ + "\" is not in 0..31");
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (world_ != nullptr) world_->OnActiveChanged(*this);
}

Scene GameObject::scene() const {
    if (world_ == nullptr) return {};
    if (transform_.root().gameObject().kept_) return Scene{-1, "DontDestroyOnLoad", -1};
    return world_->activeScene();
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> component = type.CreateComponent();
    Component& result = *component;
    AttachComponent(std::move(component), type);
    return result;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.gameObject_ = this;
    c.type_ = &type;
    components_.push_back(std::move(component));
    if (world_ != nullptr) world_->OnComponentAdded(c);
}

void GameObject::SendTriggerEnter(Collider& other) {
    if (world_ == nullptr || !activeInHierarchy_) return;
    // Index loop: a handler may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed_ || !c.awake_) continue;
        c.OnTriggerEnter(other);
    }
}

GameObject* GameObject::Find(std::string_view name) { return CurrentWorld().Find(name); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return CurrentWorld().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return CurrentWorld().FindGameObjectsWithTag(tag);
}

}  // namespace Platform
