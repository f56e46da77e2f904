#pragma once
// The running world: every live game object and component, in creation order, and the
// deferred destruction and start queues. The engine owns one; game code reaches it through the
// free functions of objects.hpp and through GameObject.
//
// Who owns what: the world owns the live objects (one list, `objects()`); an object owns its
// components and its transform; templates own theirs outside any world. Objects are built
// outside the world (a scene file, a template, a clone: `GameObject::NewDetached`) and handed
// over with `Adopt`, which registers them and runs their hooks. Finding components by type goes
// through one test (`Detail::ComponentAs`, see type_registry.hpp): per object in GetComponent,
// and through per-type indexes of the world in FindObjectOfType/FindObjectsOfType.
//
// The world owns the lists (objects, hook lists, queues, type indexes, pooled clones); the flags
// of each object, component and transform belong to that object, component or transform, and
// the world moves them only through their "engine side" steps. Pooled-clone records live here;
// an object only points at the one it is a member of.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/frame_hooks.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

namespace Detail {
class SequenceScheduler;

// A clone made by World::Spawn: its objects (the original's subtree, in the same pre-order) and
// how many of them are parked.
struct PooledClone {
    Ref<GameObject> original;
    std::vector<const GameObject*> originals;  // the original's subtree, parallel to `members`
    std::vector<GameObject*> members;
    std::vector<int> parents;  // index in `members`, -1 for the root
    std::size_t parked = 0;
    std::size_t freed = 0;  // members freed by an ordinary removal (the clone is broken then)
    bool broken = false;    // changed beyond what a respawn restores: never handed out again
};
}  // namespace Detail

// Where and under what an instantiated clone goes. Unset position/rotation keep the original's
// (local) placement.
struct InstantiateParams {
    const Vector3* position = nullptr;
    const Quaternion* rotation = nullptr;
    Transform* parent = nullptr;
    bool worldPositionStays = false;  // with a parent and no position: keep the world placement
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Creation and removal ----------------------------------------------------------------
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deep copy of `original` (a template or a live object) and its subtree: every component's
    // fields are copied, references into the copied tree point into the copy. The copy's
    // components get Awake/OnEnable before this returns (if active).
    GameObject& Instantiate(const GameObject& original, const InstantiateParams& params = {});
    // --- Pooled clones ----------------------------------------------------------------------
    // For short-lived clones made over and over (shots, impact sparks), so that a steady game
    // allocates nothing. `Spawn` is `Instantiate` at a world placement, except that it hands
    // out a parked clone of the same original when there is one. Every object of a spawned
    // clone's subtree is parked instead of freed when it is destroyed: at the end of the frame
    // its components get OnDisable (not OnDestroy), their sequences end, and the object drops
    // out of the finds as an inactive one. A clone is handed out again once all its objects are
    // parked: each back under its own parent with the original's local placement, active and
    // enabled flags, its objects and components last in the creation order, through Awake,
    // OnEnable and Start again, as those of a new clone would be.
    // For components of pooled clones: set run-time state up in those hooks, and do not change
    // settings. Handles to a parked object still read as alive (nobody should keep one). A
    // clone whose tree was changed (a component or an object removed, an object added below
    // it) is an ordinary one from then on.
    GameObject& Spawn(const GameObject& original, const Vector3& position, const Quaternion& rotation);
    // Makes `count` more parked clones of `original` now (when a level loads), so that the
    // first spawns of a fight allocate nothing either.
    void ReserveSpawns(const GameObject& original, int count);

    // Removal at the end of the current frame (or after `delaySeconds` of game time).
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    void Destroy(Component& component, float delaySeconds = 0.0f);
    // Keeps the object's root (and its subtree) across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // --- Finds -------------------------------------------------------------------------------
    // Live components and objects in creation order (includes those awaiting removal). The
    // world owns the objects; each object owns its components.
    const std::vector<Component*>& components() const { return _components; }
    std::span<const std::unique_ptr<GameObject>> objects() const { return _objects; }

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // A root object by path of names ("Player/Body") among the active scene's and kept roots.
    GameObject* FindByPath(std::string_view path) const;

    Scene activeScene() const { return _activeScene; }

    // --- Engine side -------------------------------------------------------------------------
    void RunStarts();       // frame step 4
    void RunUpdates();      // frame step 5
    void RunSequences();    // frame step 6
    void RunLateUpdates();  // frame step 7
    void ApplyRemovals();   // frame step 9
    // Destroys (with OnDisable/OnDestroy) every object not kept across loads, then makes
    // `next` the active scene.
    void UnloadSceneObjects(const Scene& next);
    // Destroys everything, kept objects too (engine shutdown).
    void DestroyAll();
    // Takes over a tree built outside the world (scene load, clone; parents listed before their
    // children): registers objects and components, puts the batch's roots under `parent` (local
    // placement kept), then runs Awake/OnEnable for the batch. Returns the first object.
    GameObject* Adopt(std::vector<std::unique_ptr<GameObject>> objects, Transform* parent = nullptr);
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    Detail::SequenceScheduler& sequences() { return *_sequences; }

    // Object state changes (called by GameObject / Component).
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void OnComponentAdded(Component& component);
    // The component's hooksDue or updateIdle changed.
    void OnHookStateChanged(const Component& component);

private:
    // The live components that are of one looked-for type (a class or an interface, subclasses
    // included), in creation order: made by the first find of that type and kept up to date from
    // then on, so that a find reads the components of its type only. One per type ever looked
    // for: a handful.
    struct TypeIndex {
        bool (*matches)(Component&);
        std::vector<Component*> components;
    };
    template <typename T>
    static bool IsA(Component& component) {
        return Detail::ComponentAs<T>(component) != nullptr;
    }
    const std::vector<Component*>& ComponentsOfType(std::uint32_t type, bool (*matches)(Component&)) const;
    // Takes the components at `positions` of `_components` (ascending) out of the hook lists,
    // the type indexes and `_components` itself.
    void EraseComponentsAt(const std::vector<std::size_t>& positions);
    // Takes the components at `positions` of `_components` (ascending) out of every type index.
    void EraseFromTypeIndexes(const std::vector<std::size_t>& positions);

    struct TimedDestroy {
        Ref<Object> target;
        double time;
    };

    template <typename Call>
    void SendToAwakeComponents(std::string_view hook, Call call);
    void RegisterObject(std::unique_ptr<GameObject> object);
    void RegisterComponent(Component& component);
    void EraseRemovedComponents();
    void EraseRemovedObjects();
    void WakeAndEnable(Component& component);
    void QueueStart(Component& component);
    void MarkDestroy(GameObject& object);
    void RunDestroyHooks(GameObject& object);
    void RunDestroyHooks(Component& component);
    void UpdateActiveInHierarchy(GameObject& object, bool parentActive);
    void ReserveForComponents();
    void ReserveForObjects();
    Detail::PooledClone& Pool(GameObject& clone, const GameObject& original);
    bool MarkPark(GameObject& object);
    void Park(GameObject& object);
    void Revive(Detail::PooledClone& clone, const Vector3& position, const Quaternion& rotation);
    void BreakPool(GameObject& object);
    bool Intact(const Detail::PooledClone& clone) const;

    // The one owner of every live object, in creation order (serials rising).
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    // The components whose type has an Update (LateUpdate) of its own, in the order of
    // `_components` (keyed by serial): the frame loops walk these only. An entry is idle while
    // its hook is not due (see Component::hooksDue; for Update, also while the component is
    // idle, see Component::SetUpdateIdle).
    FrameHooks<Component> _updateHooks;
    FrameHooks<Component> _lateUpdateHooks;
    mutable std::vector<std::unique_ptr<TypeIndex>> _typeIndexes;
    mutable std::vector<TypeIndex*> _typeIndexById;  // by TypeInfo::id, nullptr where none
    std::uint64_t _nextSerial = 1;
    // What became removable since the last compaction (objects marked for removal, components
    // that went through their destroy hooks), so that it finds its entries without walking every
    // live one.
    std::vector<GameObject*> _markedObjects;
    std::vector<Component*> _destroyedComponents;
    std::vector<std::size_t> _removalPositions;  // scratch of the two Erase functions
    std::vector<std::size_t> _listPositions;
    std::vector<Component*> _startQueue;
    std::vector<Component*> _startScratch;
    std::vector<Component*> _startWaiting;  // kept between frames so a steady frame allocates nothing
    std::vector<GameObject*> _destroyObjects;
    std::vector<Component*> _destroyComponents;
    std::vector<TimedDestroy> _timedDestroys;
    // Scratch of ApplyRemovals, kept between frames.
    std::vector<Ref<Object>> _dueDestroys;
    std::vector<GameObject*> _objectBatch;
    std::vector<Component*> _componentBatch;
    std::vector<GameObject*> _removedObjects;
    std::vector<Component*> _removedComponents;
    // Pooled clones (see Spawn), and those ready to be handed out again by original.
    std::vector<std::unique_ptr<Detail::PooledClone>> _pooled;
    struct ReadyClones {
        const GameObject* original;
        std::vector<Detail::PooledClone*> clones;
        std::size_t total;  // clones of this original
    };
    std::vector<ReadyClones> _ready;
    std::vector<GameObject*> _parkObjects;
    std::vector<GameObject*> _parkBatch;
    std::vector<std::unique_ptr<GameObject>> _reviving;  // scratch of Revive
    std::size_t _componentRoom = 0;  // the capacity of _components the lists were sized for
    std::size_t _objectRoom = 0;
    std::unique_ptr<Detail::SequenceScheduler> _sequences;
    Scene _activeScene;
    bool _removalsPending = false;
};

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Component* c : ComponentsOfType(TypeRegistry::Of<T>().id(), &IsA<T>)) {
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (c->gameObject().parked()) continue;
        return Detail::ComponentAs<T>(*c);
    }
    return nullptr;
}

template <typename T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (Component* c : ComponentsOfType(TypeRegistry::Of<T>().id(), &IsA<T>)) {
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (c->gameObject().parked()) continue;
        found.push_back(Detail::ComponentAs<T>(*c));
    }
    return found;
}

}  // namespace Platform
