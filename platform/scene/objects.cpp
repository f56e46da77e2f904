/*
 * Forwards the free functions for cloning, spawning and destroying to the current engine's world.
 * The engine is looked up anew on each call, so no world is cached here. The placement and parent
 * overloads pack their arguments into one InstantiateParams and share a single World entry point.
 */
#include "platform/scene/objects.hpp"

#include "platform/scene/engine.hpp"

namespace Platform {

World& CurrentWorld() { return Engine::Current().world(); }

GameObject& Instantiate(const GameObject& original) { return CurrentWorld().Instantiate(original); }

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation) {
    InstantiateParams params;
    // The params hold pointers to the caller's arguments, not copies. That is enough here because
    // they are used up before this call returns, while the references are still valid.
    params.position = &position;
    params.rotation = &rotation;
    return CurrentWorld().Instantiate(original, params);
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform& parent) {
    InstantiateParams params;
    params.position = &position;
    params.rotation = &rotation;
    params.parent = &parent;
    return CurrentWorld().Instantiate(original, params);
}

GameObject& Instantiate(const GameObject& original, Transform& parent, bool worldPositionStays) {
    InstantiateParams params;
    // Position and rotation are left at the defaults of InstantiateParams.
    params.parent = &parent;
    params.worldPositionStays = worldPositionStays;
    return CurrentWorld().Instantiate(original, params);
}

GameObject& Spawn(const GameObject& original, const Vector3& position, const Quaternion& rotation) {
    return CurrentWorld().Spawn(original, position, rotation);
}

void ReserveSpawns(const GameObject& original, int count) { CurrentWorld().ReserveSpawns(original, count); }

void Destroy(GameObject& object, float delaySeconds) { CurrentWorld().Destroy(object, delaySeconds); }
void Destroy(Component& component, float delaySeconds) { CurrentWorld().Destroy(component, delaySeconds); }
void DontDestroyOnLoad(GameObject& object) { CurrentWorld().DontDestroyOnLoad(object); }

}  // namespace Platform
