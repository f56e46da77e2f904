/*
 * Keeps object trees by name in one process-wide store and hands out references to their roots.
 * The first request for a name parses and builds its asset file; later ones find the stored tree.
 * Trees can also be grown in code, each new child joining the vector that owns its root. The first
 * element of a vector is taken to be the root. Unloading ends every reference handed out before.
 */
#include "platform/scene/templates.hpp"

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/core/run_state.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"

namespace Platform {

namespace {

struct TemplateStore {
    std::map<std::string, std::vector<std::unique_ptr<GameObject>>, std::less<>> trees;
    std::set<std::string, std::less<>> loading;  // guards against a template containing itself
};

TemplateStore& Store() {
    static TemplateStore store;
    return store;
}

void FreeTree(std::vector<std::unique_ptr<GameObject>>& tree) {
    // Unlink first so the objects can go in any order.
    for (auto& object : tree) {
        // SetParent takes the child out of this list, so index 0 is then the next one; a rising
        // index would skip children.
        while (object->transform().childCount() > 0) {
            Transform& child = object->transform().GetChild(0);
            child.SetParent(nullptr, false);
        }
    }
    tree.clear();
}

}  // namespace

GameObject& Templates::Get(std::string_view name) {
    TemplateStore& store = Store();
    if (auto it = store.trees.find(name); it != store.trees.end()) return *it->second.front();

    const std::filesystem::path file = Detail::AssetFile("templates", name);
    const std::string display = Detail::DisplayPath(file);
    if (store.loading.count(name) != 0) {
        throw LoadError(display, "", "", "", "template \"" + std::string(name) + "\" contains itself");
    }
    // Marked before the build so that a nested request sees it. If building A asks for B and B
    // asks for A, the second Get for A finds no tree but finds the mark, and throws.
    store.loading.emplace(name);
    try {
        auto tree = Detail::BuildTemplate(Detail::ParseJsonFile(file), display);
        store.loading.erase(store.loading.find(name));
        // Still valid after the move below, which moves the owning pointers and not the objects.
        GameObject& root = *tree.front();
        store.trees.emplace(std::string(name), std::move(tree));
        return root;
    } catch (...) {
        store.loading.erase(store.loading.find(name));
        throw;
    }
}

GameObject* Templates::FindLoaded(std::string_view name) {
    TemplateStore& store = Store();
    auto it = store.trees.find(name);
    return it == store.trees.end() ? nullptr : it->second.front().get();
}

GameObject& Templates::Create(std::string name) {
    TemplateStore& store = Store();
    if (store.trees.count(name) != 0) throw std::logic_error("template \"" + name + "\" already exists");
    std::vector<std::unique_ptr<GameObject>> tree;
    tree.push_back(GameObject::NewDetached(name));
    GameObject& root = *tree.front();
    store.trees.emplace(std::move(name), std::move(tree));
    return root;
}

GameObject& Templates::CreateChild(GameObject& parent, std::string name) {
    TemplateStore& store = Store();
    const GameObject* root = &parent.transform().root().gameObject();
    for (auto& [treeName, tree] : store.trees) {
        // Matched by root address, so `parent` may sit at any depth.
        if (tree.front().get() != root) continue;
        tree.push_back(GameObject::NewDetached(std::move(name)));
        GameObject& child = *tree.back();
        child.transform().SetParent(&parent.transform(), false);
        return child;
    }
    throw std::logic_error("CreateChild: \"" + parent.name() + "\" is not part of a template");
}

void Templates::UnloadAll() {
    TemplateStore& store = Store();
    for (auto& [name, tree] : store.trees) FreeTree(tree);
    store.trees.clear();
    store.loading.clear();
}

namespace {
const RunState::Reset RESET_TEMPLATES{&Templates::UnloadAll};
}  // namespace

}  // namespace Platform
