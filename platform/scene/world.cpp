#include "platform/scene/world.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <stdexcept>

#include "platform/core/time.hpp"
#include "platform/scene/field_copy.hpp"
#include "platform/scene/hook_guard.hpp"
#include "platform/scene/sequence_scheduler.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

namespace {

constexpr std::size_t NOT_LISTED = FrameHooks<Component>::NOT_LISTED;

template <typename T>
const T* AddressOf(const T* entry) {
    return entry;
}
template <typename T>
const T* AddressOf(const std::unique_ptr<T>& entry) {
    return entry.get();
}

// The marks of a component's entries in the Update and LateUpdate lists.
bool UpdateIdle(const Component& c) { return !c.hooksDue() || c.updateIdle(); }
bool LateUpdateIdle(const Component& c) { return !c.hooksDue(); }

// Where `item` sits in `list` (of pointers or owners), which is sorted by registration serial,
// or NOT_LISTED.
template <typename List, typename T, typename SerialOf>
std::size_t PositionBySerial(const List& list, const T* item, SerialOf serialOf) {
    const std::uint64_t serial = serialOf(item);
    const auto it =
        std::lower_bound(list.begin(), list.end(), serial,
                         [&](const auto& entry, std::uint64_t s) { return serialOf(AddressOf(entry)) < s; });
    return it != list.end() && AddressOf(*it) == item ? static_cast<std::size_t>(it - list.begin())
                                                      : NOT_LISTED;
}

// The subtree of `root` in pre-order (a node, then each child's subtree in order): the order in
// which a clone copies its original.
template <typename Object>
void Subtree(Object& root, std::vector<Object*>& out, std::vector<int>* parents, int parent) {
    const int at = static_cast<int>(out.size());
    out.push_back(&root);
    if (parents != nullptr) parents->push_back(parent);
    for (Transform* child : root.transform().children())
        Subtree<Object>(child->gameObject(), out, parents, at);
}

}  // namespace

namespace Detail {

void LogHookFailure(const Component& component, std::string_view hook, const char* what) {
    std::cerr << "exception in " << component.typeName() << "." << hook << " on \"" << component.name()
              << "\": " << what << '\n';
}

}  // namespace Detail

World::World() : _sequences(std::make_unique<Detail::SequenceScheduler>()) {
    _activeScene = Scene{-1, "", 1};
}

World::~World() { DestroyAll(); }

// --- Creation -----------------------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    std::vector<std::unique_ptr<GameObject>> batch;
    batch.push_back(GameObject::NewDetached(std::move(name)));
    return *Adopt(std::move(batch), parent);
}

GameObject& World::Instantiate(const GameObject& original, const InstantiateParams& params) {
    std::vector<std::unique_ptr<GameObject>> clones = Detail::CloneTree(original);
    GameObject& root = *clones.front();
    root.SetName(original.name() + "(Clone)");

    // Placement before Awake: the clone's components must see where they are.
    Transform& t = root.transform();
    Vector3 position = original.transform().position();
    Quaternion rotation = original.transform().rotation();
    if (params.position != nullptr) position = *params.position;
    if (params.rotation != nullptr) rotation = *params.rotation;
    Transform* parent = params.parent;
    if (parent != nullptr && (params.position != nullptr || params.worldPositionStays)) {
        // World placement given (or kept): express it relative to the parent.
        t.SetLocalPosition(parent->InverseTransformPoint(position));
        t.SetLocalRotation(glm::inverse(parent->rotation()) * rotation);
    } else if (parent != nullptr) {
        t.SetLocalPosition(original.transform().localPosition());
        t.SetLocalRotation(original.transform().localRotation());
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    return *Adopt(std::move(clones), parent);
}

GameObject* World::Adopt(std::vector<std::unique_ptr<GameObject>> objects, Transform* parent) {
    if (objects.empty()) return nullptr;
    GameObject* first = objects.front().get();
    std::vector<GameObject*> batch;
    batch.reserve(objects.size());
    for (auto& object : objects) {
        batch.push_back(object.get());
        RegisterObject(std::move(object));
    }
    if (parent != nullptr) {
        for (GameObject* object : batch) {
            if (object->transform().parent() == nullptr) object->transform().AdoptUnder(*parent);
        }
    }

    // Every object of the batch is registered and placed before any hook runs.
    std::vector<Component*> added;
    for (GameObject* object : batch) {
        const Transform* p = object->transform().parent();
        object->SetActiveInHierarchy(object->activeSelf() &&
                                     (p == nullptr || p->gameObject().activeInHierarchy()));
        for (const auto& c : object->components()) {
            RegisterComponent(*c);
            added.push_back(c.get());
        }
    }
    for (Component* c : added) {
        QueueStart(*c);
        if (c->gameObject().activeInHierarchy()) WakeAndEnable(*c);
    }
    return first;
}

void World::RegisterObject(std::unique_ptr<GameObject> object) {
    object->JoinWorld(*this, _nextSerial++);
    _objects.push_back(std::move(object));
    if (_objects.capacity() != _objectRoom) ReserveForObjects();
}

// The one place components join the world's lists: appending with a rising serial keeps every
// list in creation order and lets removal find entries by binary search.
void World::RegisterComponent(Component& component) {
    component.SetSerial(_nextSerial++);
    _components.push_back(&component);
    if (_components.capacity() != _componentRoom) ReserveForComponents();
    const TypeInfo& type = component.type();
    if (type.overridesUpdate()) _updateHooks.Add(&component, component.serial(), UpdateIdle(component));
    if (type.overridesLateUpdate())
        _lateUpdateHooks.Add(&component, component.serial(), LateUpdateIdle(component));
    for (const auto& index : _typeIndexes) {
        if (index->matches(component)) index->components.push_back(&component);
    }
}

const std::vector<Component*>& World::ComponentsOfType(std::uint32_t type,
                                                       bool (*matches)(Component&)) const {
    if (type < _typeIndexById.size() && _typeIndexById[type] != nullptr)
        return _typeIndexById[type]->components;
    auto index = std::make_unique<TypeIndex>();
    index->matches = matches;
    for (Component* c : _components) {
        if (matches(*c)) index->components.push_back(c);
    }
    if (_typeIndexById.size() <= type) _typeIndexById.resize(type + 1, nullptr);
    _typeIndexById[type] = index.get();
    _typeIndexes.push_back(std::move(index));
    return _typeIndexById[type]->components;
}

// The hook lists and the type indexes are subsequences of _components, so ascending positions
// there give ascending positions in them. A loop over a hook list may be running (a removal or a
// respawn during an Update): the list keeps its place.
void World::EraseComponentsAt(const std::vector<std::size_t>& positions) {
    std::vector<std::size_t>& listed = _listPositions;
    for (FrameHooks<Component>* hooks : {&_updateHooks, &_lateUpdateHooks}) {
        listed.clear();
        for (const std::size_t at : positions) {
            const Component* c = _components[at];
            const std::size_t inList = hooks->Find(c, c->serial());
            if (inList != NOT_LISTED) listed.push_back(inList);
        }
        hooks->EraseAt(listed);
    }
    EraseFromTypeIndexes(positions);
    Detail::EraseAt(_components, positions);
}

// A component is looked for only in the indexes of its types.
void World::EraseFromTypeIndexes(const std::vector<std::size_t>& positions) {
    std::vector<std::size_t>& listed = _listPositions;
    auto serialOf = [](const Component* c) { return c->serial(); };
    for (const auto& index : _typeIndexes) {
        listed.clear();
        for (const std::size_t at : positions) {
            Component* c = _components[at];
            if (!index->matches(*c)) continue;
            const std::size_t inList = PositionBySerial(index->components, c, serialOf);
            if (inList != NOT_LISTED) listed.push_back(inList);
        }
        Detail::EraseAt(index->components, listed);
    }
}

// The per-frame lists of objects and components get room for all of them whenever the world's
// own lists grow (a level loading), so that removing, parking and starting in a steady game
// never allocates.
void World::ReserveForComponents() {
    _componentRoom = _components.capacity();
    for (auto* list : {&_destroyComponents, &_componentBatch, &_removedComponents, &_destroyedComponents,
                       &_startQueue, &_startScratch, &_startWaiting}) {
        list->reserve(_componentRoom);
    }
    _removalPositions.reserve(_componentRoom);
    _listPositions.reserve(_componentRoom);
}

void World::ReserveForObjects() {
    _objectRoom = _objects.capacity();
    for (auto* list :
         {&_destroyObjects, &_objectBatch, &_removedObjects, &_markedObjects, &_parkObjects, &_parkBatch}) {
        list->reserve(_objectRoom);
    }
}

// Flipped in place: during a frame loop an entry not reached yet is seen in its new state in
// the same frame, one already passed in the next, just as if the loop read the component.
void World::OnHookStateChanged(const Component& component) {
    const TypeInfo& type = component.type();
    if (type.overridesUpdate()) {
        const std::size_t at = _updateHooks.Find(&component, component.serial());
        if (at != NOT_LISTED) _updateHooks.SetIdle(at, UpdateIdle(component));
    }
    if (type.overridesLateUpdate()) {
        const std::size_t at = _lateUpdateHooks.Find(&component, component.serial());
        if (at != NOT_LISTED) _lateUpdateHooks.SetIdle(at, LateUpdateIdle(component));
    }
}

void World::OnComponentAdded(Component& component) {
    RegisterComponent(component);
    QueueStart(component);
    if (component.gameObject().activeInHierarchy()) WakeAndEnable(component);
}

void World::QueueStart(Component& component) {
    if (component.MarkStartQueued()) _startQueue.push_back(&component);
}

void World::WakeAndEnable(Component& component) {
    if (component.destroyed()) return;
    if (component.MarkAwake()) Detail::GuardedHook(component, "Awake", [&] { component.Awake(); });
    if (component.enabled() && component.gameObject().activeInHierarchy() && !component.destroyed() &&
        component.EnterEnabled()) {
        Detail::GuardedHook(component, "OnEnable", [&] { component.OnEnable(); });
    }
}

// --- State changes ------------------------------------------------------------------------------

void World::OnActiveChanged(GameObject& object) {
    const Transform* parent = object.transform().parent();
    UpdateActiveInHierarchy(object, parent == nullptr || parent->gameObject().activeInHierarchy());
}

void World::UpdateActiveInHierarchy(GameObject& object, bool parentActive) {
    const bool active = parentActive && object.activeSelf();
    if (active != object.activeInHierarchy()) {
        object.SetActiveInHierarchy(active);
        // Index loops: hooks may add components or children.
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            Component& c = *object.components()[i];
            if (active) {
                WakeAndEnable(c);
            } else if (c.LeaveEnabled()) {
                Detail::GuardedHook(c, "OnDisable", [&] { c.OnDisable(); });
            }
        }
    }
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        UpdateActiveInHierarchy(t.children()[i]->gameObject(), object.activeInHierarchy());
    }
}

void World::OnEnabledChanged(Component& component) {
    if (component.destroyed() || !component.awake() || !component.gameObject().activeInHierarchy()) return;
    if (component.enabled()) {
        if (component.EnterEnabled()) {
            QueueStart(component);
            Detail::GuardedHook(component, "OnEnable", [&] { component.OnEnable(); });
        }
    } else if (component.LeaveEnabled()) {
        Detail::GuardedHook(component, "OnDisable", [&] { component.OnDisable(); });
    }
}

// --- Removal ------------------------------------------------------------------------------------

void World::Destroy(GameObject& object, float delaySeconds) {
    if (object.world() != this) {
        throw std::logic_error("Destroy: \"" + object.name() + "\" is not an object of the running world");
    }
    if (delaySeconds > 0.0f) {
        _timedDestroys.push_back(
            {Ref<Object>(&object), Time::timeAsDouble() + static_cast<double>(delaySeconds)});
        return;
    }
    if (object.IsDestroyPending() || object.parkPending() || object.parked()) return;
    if (MarkPark(object)) return;
    MarkDestroy(object);
    _destroyObjects.push_back(&object);
    _removalsPending = true;
}

void World::Destroy(Component& component, float delaySeconds) {
    if (!component.attached() || component.gameObject().world() != this) {
        throw std::logic_error("Destroy: component " + std::string(component.typeName()) +
                               " is not part of the running world");
    }
    if (delaySeconds > 0.0f) {
        _timedDestroys.push_back(
            {Ref<Object>(&component), Time::timeAsDouble() + static_cast<double>(delaySeconds)});
        return;
    }
    if (component.destroyPending()) return;
    BreakPool(component.gameObject());  // the clone no longer matches its original
    component.MarkDestroyPending();
    _destroyComponents.push_back(&component);
    _removalsPending = true;
}

void World::MarkDestroy(GameObject& object) {
    if (object.MarkDestroyPending()) _markedObjects.push_back(&object);
    for (const auto& c : object.components()) c->MarkDestroyPending();
    for (Transform* child : object.transform().children()) MarkDestroy(child->gameObject());
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object.world() != this) return;
    object.transform().root().gameObject().Keep();
}

void World::RunDestroyHooks(Component& component) {
    if (component.destroyed()) return;
    if (component.LeaveEnabled()) Detail::GuardedHook(component, "OnDisable", [&] { component.OnDisable(); });
    component.MarkDestroyed();
    _destroyedComponents.push_back(&component);
    if (component.awake()) Detail::GuardedHook(component, "OnDestroy", [&] { component.OnDestroy(); });
    _sequences->StopAllOwnedBy(component);
}

void World::RunDestroyHooks(GameObject& object) {
    // Parented below a dying object during its hooks: marked now.
    if (object.MarkDestroyPending()) _markedObjects.push_back(&object);
    for (std::size_t i = 0; i < object.componentCount(); ++i) RunDestroyHooks(*object.components()[i]);
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) RunDestroyHooks(t.children()[i]->gameObject());
}

void World::ApplyRemovals() {
    if (!_timedDestroys.empty()) {
        const double now = Time::timeAsDouble();
        std::vector<Ref<Object>>& due = _dueDestroys;
        due.clear();
        std::erase_if(_timedDestroys, [&](const TimedDestroy& entry) {
            if (!entry.target) return true;
            if (entry.time > now + 1e-6) return false;
            due.push_back(entry.target);
            return true;
        });
        for (const auto& target : due) {
            Object* object = target.Get();
            if (auto* go = dynamic_cast<GameObject*>(object)) {
                Destroy(*go);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                Destroy(*c);
            }
        }
        due.clear();
    }
    if (!_removalsPending) return;

    // Hooks first (they may destroy more), then the memory, so that every OnDestroy of this
    // frame still sees the others' objects. The lists are members so that their capacity
    // carries over: a frame that removes a few objects allocates nothing.
    std::vector<GameObject*>& objects = _removedObjects;
    std::vector<Component*>& components = _removedComponents;
    objects.clear();
    components.clear();
    while (!_destroyObjects.empty() || !_destroyComponents.empty() || !_parkObjects.empty()) {
        // Index loops: hooks that create objects may give these lists more room.
        _parkBatch.swap(_parkObjects);
        for (std::size_t i = 0; i < _parkBatch.size(); ++i) {
            if (!_parkBatch[i]->IsDestroyPending()) Park(*_parkBatch[i]);
        }
        _parkBatch.clear();
        _objectBatch.swap(_destroyObjects);
        _componentBatch.swap(_destroyComponents);
        for (std::size_t i = 0; i < _componentBatch.size(); ++i) {
            RunDestroyHooks(*_componentBatch[i]);
            components.push_back(_componentBatch[i]);
        }
        for (std::size_t i = 0; i < _objectBatch.size(); ++i) {
            RunDestroyHooks(*_objectBatch[i]);
            objects.push_back(_objectBatch[i]);
        }
        _objectBatch.clear();
        _componentBatch.clear();
    }
    _removalsPending = false;

    // Unlink destroyed subtrees from surviving parents, and every destroyed object from its
    // own family, so objects can be freed in any order.
    for (GameObject* o : objects) {
        Transform& t = o->transform();
        if (t.parent() != nullptr && !t.parent()->gameObject().IsDestroyPending()) t.DetachFromParent();
    }
    // Every object marked for removal has been through its hooks by now; a component added to
    // one of them during those hooks goes with it too.
    auto gone = [](const Component* c) { return c->destroyed() || c->gameObject().IsDestroyPending(); };
    EraseRemovedComponents();
    std::erase_if(_startQueue, gone);
    for (Component* c : components) {
        GameObject& owner = c->gameObject();
        if (owner.IsDestroyPending()) continue;  // goes with its object
        owner.RemoveComponent(*c);
    }
    EraseRemovedObjects();
    objects.clear();  // freed now
    components.clear();
    assert(std::none_of(_components.begin(), _components.end(), gone));
    assert(std::none_of(_objects.begin(), _objects.end(),
                        [](const std::unique_ptr<GameObject>& o) { return o->IsDestroyPending(); }));
}

// The removed components are exactly those that went through their destroy hooks plus every
// component of a marked object (one added to it after its hooks had passed got none). Both were
// recorded as they happened, so no list is searched entry by entry: a big world pays for what
// is removed, not for what stays.
void World::EraseRemovedComponents() {
    std::vector<std::size_t>& positions = _removalPositions;
    positions.clear();
    auto serialOf = [](const Component* c) { return c->serial(); };
    auto add = [&](const Component* c) {
        const std::size_t at = PositionBySerial(_components, c, serialOf);
        assert(at != NOT_LISTED);
        if (at != NOT_LISTED) positions.push_back(at);
    };
    for (const Component* c : _destroyedComponents) add(c);
    for (const GameObject* o : _markedObjects) {
        for (const auto& c : o->components()) add(c.get());
    }
    _destroyedComponents.clear();
    if (positions.empty()) return;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    EraseComponentsAt(positions);
}

// Frees every marked object.
void World::EraseRemovedObjects() {
    if (_markedObjects.empty()) return;
    std::vector<std::size_t>& positions = _removalPositions;
    positions.clear();
    auto serialOf = [](const GameObject* o) { return o->serial(); };
    for (const GameObject* o : _markedObjects) {
        const std::size_t at = PositionBySerial(_objects, o, serialOf);
        assert(at != NOT_LISTED);
        if (at != NOT_LISTED) positions.push_back(at);
    }
    _markedObjects.clear();
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    bool clonesGone = false;
    for (const std::size_t at : positions) {
        GameObject& removed = *_objects[at];
        // A child parented below a removed object during its hooks survives as a root.
        removed.transform().ReleaseForRemoval();
        if (Detail::PooledClone* clone = removed.pool()) {
            clone->broken = true;
            if (++clone->freed == clone->members.size()) clonesGone = true;
        }
    }
    Detail::EraseAt(_objects, positions);
    // Pooled clones whose objects are all gone (a scene unload, a changed clone) are forgotten.
    // Only this removal can have made any, so a removal that made none reads no clone record.
    if (!clonesGone) return;
    const auto gone = [](const Detail::PooledClone* clone) { return clone->freed == clone->members.size(); };
    for (ReadyClones& ready : _ready) {
        std::erase_if(ready.clones, gone);
    }
    std::erase_if(_pooled,
                  [&](const std::unique_ptr<Detail::PooledClone>& clone) { return gone(clone.get()); });
}

void World::UnloadSceneObjects(const Scene& next) {
    for (const auto& object : _objects) {
        if (object->transform().parent() == nullptr && !object->kept() && !object->IsDestroyPending()) {
            MarkDestroy(*object);
            _destroyObjects.push_back(object.get());
            _removalsPending = true;
        }
    }
    ApplyRemovals();
    _activeScene = next;
}

void World::DestroyAll() {
    for (const auto& object : _objects) {
        if (object->transform().parent() == nullptr && !object->IsDestroyPending()) {
            MarkDestroy(*object);
            _destroyObjects.push_back(object.get());
            _removalsPending = true;
        }
    }
    _timedDestroys.clear();
    _parkObjects.clear();
    ApplyRemovals();
    // Anything created by an OnDestroy during shutdown goes too, without hooks.
    _sequences->StopAll();
    _components.clear();
    _updateHooks.Clear();
    _lateUpdateHooks.Clear();
    for (const auto& index : _typeIndexes) index->components.clear();
    _markedObjects.clear();
    _destroyedComponents.clear();
    _startQueue.clear();
    for (const auto& object : _objects) object->transform().Unlink();
    _objects.clear();
    _pooled.clear();
    _ready.clear();
}

// --- Frame steps --------------------------------------------------------------------------------

void World::RunStarts() {
    std::vector<Component*>& waiting = _startWaiting;
    waiting.clear();
    while (!_startQueue.empty()) {
        _startScratch.clear();
        _startScratch.swap(_startQueue);
        // Index loop: a Start that creates objects may give the lists more room.
        for (std::size_t i = 0; i < _startScratch.size(); ++i) {
            Component* c = _startScratch[i];
            if (c->destroyPending() || c->started()) {
                c->LeaveStartQueue();
                continue;
            }
            if (c->enabled() && c->awake() && c->gameObject().activeInHierarchy()) {
                c->MarkStarted();
                Detail::GuardedHook(*c, "Start", [&] { c->Start(); });
            } else {
                waiting.push_back(c);
            }
        }
    }
    _startScratch.clear();
    _startQueue.swap(waiting);  // `waiting` (now the old, empty queue) keeps its capacity
}

// The loops decide on the entries alone: a component runs when it has started, is enabled, is
// not being destroyed and its object is active in the hierarchy, and its entry mirrors exactly
// that (see Component::hooksDue), so the component is first read by the hook it runs. Reading
// every component and its object only to learn whether to call it would cost a big world more
// than the hooks that do run. Components added during the loop are reached but not run: they
// have not started.
void World::RunUpdates() {
    _updateHooks.Run([](Component& c) {
        assert(!UpdateIdle(c) && c.started() && c.enabled() && !c.destroyPending() &&
               c.gameObject().activeInHierarchy());
        Detail::GuardedHook(c, "Update", [&] { c.Update(); });
    });
}

void World::RunSequences() { _sequences->ResumeAll(); }

void World::RunLateUpdates() {
    _lateUpdateHooks.Run([](Component& c) {
        assert(!LateUpdateIdle(c) && c.started() && c.enabled() && !c.destroyPending() &&
               c.gameObject().activeInHierarchy());
        Detail::GuardedHook(c, "LateUpdate", [&] { c.LateUpdate(); });
    });
}

// The app notifications reach every awake component of an active object, enabled or not, in
// creation order; components added meanwhile wait for the next notification.
template <typename Call>
void World::SendToAwakeComponents(std::string_view hook, Call call) {
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c->awake() && !c->destroyPending() && c->gameObject().activeInHierarchy()) {
            Detail::GuardedHook(*c, hook, [&] { call(*c); });
        }
    }
}

void World::SendApplicationPause(bool paused) {
    SendToAwakeComponents("OnApplicationPause", [&](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationFocus(bool focused) {
    SendToAwakeComponents("OnApplicationFocus", [&](Component& c) { c.OnApplicationFocus(focused); });
}

void World::SendApplicationQuit() {
    SendToAwakeComponents("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

// --- Finds --------------------------------------------------------------------------------------

GameObject* World::Find(std::string_view name) const {
    for (const auto& o : _objects) {
        if (o->activeInHierarchy() && o->name() == name) return o.get();
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : _objects) {
        if (o->activeInHierarchy() && o->tag() == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : _objects) {
        if (o->activeInHierarchy() && o->tag() == tag) found.push_back(o.get());
    }
    return found;
}

GameObject* World::FindByPath(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : _objects) {
        if (o->transform().parent() != nullptr || o->name() != rootName || o->IsDestroyPending()) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// --- Pooled clones -------------------------------------------------------------------------------
//
// A pooled clone stays registered while parked (inactive, skipped by the frame loops and the
// finds), so that scene unloads and shutdown free it like any other object. Respawning moves its
// entries to the end of the world's lists with new serials, which is where a new clone's would
// be: the frame loops, the finds and the start queue then see it exactly as a new clone.

GameObject& World::Spawn(const GameObject& original, const Vector3& position, const Quaternion& rotation) {
    for (ReadyClones& ready : _ready) {
        if (ready.original != &original) continue;
        while (!ready.clones.empty()) {
            Detail::PooledClone* clone = ready.clones.back();
            ready.clones.pop_back();
            if (clone->broken || !clone->original || !Intact(*clone)) continue;
            Revive(*clone, position, rotation);
            return *clone->members.front();
        }
        break;
    }
    InstantiateParams params;
    params.position = &position;
    params.rotation = &rotation;
    GameObject& made = Instantiate(original, params);
    Pool(made, original);
    return made;
}

void World::ReserveSpawns(const GameObject& original, int count) {
    for (int i = 0; i < count; ++i) {
        GameObject& made = Instantiate(original);
        Detail::PooledClone& clone = Pool(made, original);
        if (clone.broken) {
            Destroy(made);  // its Awake changed it: no use as a pooled clone
            continue;
        }
        // Parked at once: through OnDisable now, as if destroyed and removed.
        for (GameObject* member : clone.members) member->MarkParkPending();
        Park(made);
    }
}

Detail::PooledClone& World::Pool(GameObject& made, const GameObject& original) {
    auto clone = std::make_unique<Detail::PooledClone>();
    clone->original = Ref<GameObject>(const_cast<GameObject*>(&original));
    Subtree<const GameObject>(original, clone->originals, nullptr, -1);
    Subtree<GameObject>(made, clone->members, &clone->parents, -1);
    if (clone->members.size() != clone->originals.size()) clone->broken = true;  // an Awake added objects
    for (GameObject* member : clone->members) member->JoinPool(*clone);
    _pooled.push_back(std::move(clone));
    ReadyClones* ready = nullptr;
    for (ReadyClones& entry : _ready) {
        if (entry.original == &original) ready = &entry;
    }
    if (ready == nullptr) ready = &_ready.emplace_back(ReadyClones{&original, {}, 0});
    ready->clones.reserve(++ready->total);  // room for all of them: parking never allocates
    return *_pooled.back();
}

// Marks the subtree for parking, if it is exactly a part of a pooled clone's tree; false (and
// nothing marked) otherwise, for an ordinary removal.
bool World::MarkPark(GameObject& object) {
    Detail::PooledClone* clone = object.pool();
    if (clone == nullptr || clone->broken) return false;
    bool whole = true;
    const auto check = [&](auto& self, GameObject& o) -> void {
        if (o.pool() != clone || o.parked()) whole = false;
        for (Transform* child : o.transform().children()) self(self, child->gameObject());
    };
    check(check, object);
    if (!whole) {
        clone->broken = true;
        return false;
    }
    if (object.parkPending()) return true;
    const auto mark = [&](auto& self, GameObject& o) -> void {
        o.MarkParkPending();
        for (Transform* child : o.transform().children()) self(self, child->gameObject());
    };
    mark(mark, object);
    _parkObjects.push_back(&object);
    _removalsPending = true;
    return true;
}

// Whether a parked clone still has exactly its own objects below each of its objects (nothing
// was parented under it while it waited).
bool World::Intact(const Detail::PooledClone& clone) const {
    for (const GameObject* member : clone.members) {
        for (const Transform* child : member->transform().children()) {
            if (child->gameObject().pool() != &clone) return false;
        }
    }
    return true;
}

void World::BreakPool(GameObject& object) {
    if (object.pool() != nullptr) object.pool()->broken = true;
}

// The subtree goes out of play: OnDisable for what is enabled, its sequences end, and its
// components will go through Awake and Start again when respawned.
void World::Park(GameObject& object) {
    const auto park = [&](auto& self, GameObject& o) -> void {
        if (o.parked()) return;
        o.SetActiveInHierarchy(false);
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component& c = *o.components()[i];
            if (c.LeaveEnabled()) Detail::GuardedHook(c, "OnDisable", [&] { c.OnDisable(); });
            _sequences->StopAllOwnedBy(c);
        }
        o.MarkParked();
        if (o.pool() != nullptr) ++o.pool()->parked;
        const Transform& t = o.transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) {
            self(self, t.children()[i]->gameObject());
        }
    };
    park(park, object);
    // Components that never started leave the start queue: they start again when respawned.
    std::erase_if(_startQueue, [](Component* c) {
        if (!c->gameObject().parked()) return false;
        c->LeaveStartQueue();
        return true;
    });
    Detail::PooledClone* clone = object.pool();
    if (clone == nullptr || clone->broken || clone->parked != clone->members.size()) return;
    for (ReadyClones& ready : _ready) {
        if (ready.original == clone->original.Get()) {
            ready.clones.push_back(clone);
            return;
        }
    }
}

void World::Revive(Detail::PooledClone& clone, const Vector3& position, const Quaternion& rotation) {
    const std::size_t count = clone.members.size();
    // The tree as the original has it, with fresh hook state.
    for (GameObject* member : clone.members) {
        Transform& t = member->transform();
        if (t.parent() != nullptr && t.parent()->gameObject().pool() != &clone) t.DetachFromParent();
        t.ClearForRespawn();
    }
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& member = *clone.members[i];
        const GameObject& source = *clone.originals[i];
        const Transform& from = source.transform();
        const int parent = clone.parents[i];
        member.transform().RestoreForRespawn(
            parent < 0 ? nullptr : &clone.members[static_cast<std::size_t>(parent)]->transform(),
            parent < 0 ? position : from.localPosition(), parent < 0 ? rotation : from.localRotation(),
            from.localScale());
        member.Unpark(source.activeSelf());
        const auto components = member.components();
        const auto sourceComponents = source.components();
        for (std::size_t k = 0; k < components.size() && k < sourceComponents.size(); ++k) {
            components[k]->ResetForRespawn(sourceComponents[k]->enabled());
        }
    }
    clone.parked = 0;
    clone.members.front()->transform().MarkDirty();

    // Last in the creation order, as a new clone.
    std::vector<std::size_t>& positions = _removalPositions;
    auto serialOf = [](const Component* c) { return c->serial(); };
    positions.clear();
    for (GameObject* member : clone.members) {
        for (const auto& c : member->components())
            positions.push_back(PositionBySerial(_components, c.get(), serialOf));
    }
    std::sort(positions.begin(), positions.end());
    EraseComponentsAt(positions);
    positions.clear();
    auto objectSerial = [](const GameObject* o) { return o->serial(); };
    for (GameObject* member : clone.members)
        positions.push_back(PositionBySerial(_objects, member, objectSerial));
    // Taken out only once every position is known: the searches read the entries.
    _reviving.clear();
    for (const std::size_t at : positions) _reviving.push_back(std::move(_objects[at]));
    std::sort(positions.begin(), positions.end());
    Detail::EraseAt(_objects, positions);
    for (auto& member : _reviving) RegisterObject(std::move(member));
    _reviving.clear();

    for (GameObject* member : clone.members) {
        const Transform* p = member->transform().parent();
        member->SetActiveInHierarchy(member->activeSelf() &&
                                     (p == nullptr || p->gameObject().activeInHierarchy()));
        for (auto& c : member->components()) RegisterComponent(*c);
    }
    for (GameObject* member : clone.members) {
        for (auto& c : member->components()) {
            QueueStart(*c);
            if (c->gameObject().activeInHierarchy()) WakeAndEnable(*c);
        }
    }
}

}  // namespace Platform
