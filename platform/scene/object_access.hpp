#pragma once
// Engine internals: building object trees outside the world (scene and template loading,
// cloning). Game code never uses this.

#include <memory>
#include <string>

#include "platform/scene/game_object.hpp"

namespace Platform {

struct GameObjectAccess {
    // A new object that belongs to no world (a template object, or a tree about to be adopted).
    static std::unique_ptr<GameObject> NewDetached(std::string name) {
        return std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr));
    }
    // Links `child` under `parent` without world checks or hooks (both detached).
    static void AttachChild(GameObject& parent, GameObject& child) {
        child._transform._parent = &parent._transform;
        parent._transform._children.push_back(&child._transform);
        child._transform.MarkDirty();
    }
    static void SetActiveSelf(GameObject& object, bool active) { object._activeSelf = active; }
    static void SetEnabledSilently(Component& component, bool enabled) { component._enabled = enabled; }
};

}  // namespace Platform
