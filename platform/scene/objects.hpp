#pragma once
// Creating, cloning, removing and finding objects in the running engine's world.
//
// All of these act on `Engine::Current()` and throw std::logic_error when no engine runs.
// Finds look at objects active in the hierarchy (unless asked otherwise), match base classes
// and interfaces (through the world's per-type indexes, see World), and return results in
// creation order; objects and components stay findable
// until they are removed at the end of the frame in which they were destroyed.

#include <type_traits>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

World& CurrentWorld();

// Clones `original` (a template or a live object) with its subtree. See World::Instantiate.
GameObject& Instantiate(const GameObject& original);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform& parent);
GameObject& Instantiate(const GameObject& original, Transform& parent, bool worldPositionStays = false);

// Clones the object of `original` and returns the clone's matching component.
template <typename T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, const Vector3& position,
                                                        const Quaternion& rotation) {
    const GameObject& source = original.gameObject();
    std::size_t index = 0;
    while (&source.GetComponentAt(index) != &original) ++index;
    GameObject& copy = Instantiate(source, position, rotation);
    return *Detail::ComponentAs<T>(copy.GetComponentAt(index));
}

// A pooled clone of `original` at a world placement; see World::Spawn.
GameObject& Spawn(const GameObject& original, const Vector3& position, const Quaternion& rotation);
void ReserveSpawns(const GameObject& original, int count);

void Destroy(GameObject& object, float delaySeconds = 0.0f);
void Destroy(Component& component, float delaySeconds = 0.0f);
void DontDestroyOnLoad(GameObject& object);

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return CurrentWorld().FindObjectOfType<T>(includeInactive);
}

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return CurrentWorld().FindObjectsOfType<T>(includeInactive);
}

}  // namespace Platform
