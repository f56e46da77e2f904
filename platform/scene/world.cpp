#include "platform/scene/world.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <stdexcept>

#include "platform/core/time.hpp"
#include "platform/scene/field_copy.hpp"
#include "platform/scene/hook_guard.hpp"
#include "platform/scene/object_access.hpp"
#include "platform/scene/sequence_scheduler.hpp"
#include "platform/scene/type_registry.hpp"

namespace Platform {

namespace {

constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

// Where `item` sits in `list`, which is sorted by registration serial, or kNotListed.
template <typename T, typename SerialOf>
std::size_t PositionBySerial(const std::vector<T*>& list, const T* item, SerialOf serialOf) {
    const std::uint64_t serial = serialOf(item);
    const auto it = std::lower_bound(list.begin(), list.end(), serial,
                                     [&](const T* entry, std::uint64_t s) { return serialOf(entry) < s; });
    return it != list.end() && *it == item ? static_cast<std::size_t>(it - list.begin()) : kNotListed;
}

// Where the entry of `item` sits in a hook list (sorted by the serials its entries carry), or
// kNotListed; only the entries are read.
template <typename Entry>
std::size_t EntryPosition(const std::vector<Entry>& list, const Component* item, std::uint64_t serial) {
    const auto it = std::lower_bound(list.begin(), list.end(), serial,
                                     [](const Entry& entry, std::uint64_t s) { return entry.serial < s; });
    return it != list.end() && it->component == item ? static_cast<std::size_t>(it - list.begin())
                                                     : kNotListed;
}

// Removes the entries at `positions` (ascending, no repeats), keeping the others in order: one
// move per survivor behind the first removed entry, and no look at what the entries point to.
template <typename T>
void EraseAt(std::vector<T>& list, const std::vector<std::size_t>& positions) {
    if (positions.empty()) return;
    auto write = list.begin() + static_cast<std::ptrdiff_t>(positions.front());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(positions[k] + 1);
        const auto to = k + 1 < positions.size()
                            ? list.begin() + static_cast<std::ptrdiff_t>(positions[k + 1])
                            : list.end();
        write = std::move(from, to, write);
    }
    list.erase(write, list.end());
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

World::World() : sequences_(std::make_unique<Detail::SequenceScheduler>()) {
    activeScene_ = Scene{-1, "", 1};
}

World::~World() { DestroyAll(); }

// --- Creation -----------------------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    std::vector<std::unique_ptr<GameObject>> batch;
    batch.push_back(GameObjectAccess::NewDetached(std::move(name)));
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
            if (object->transform_.parent_ == nullptr) {
                object->transform_.parent_ = parent;
                parent->children_.push_back(&object->transform_);
                object->transform_.MarkDirty();
            }
        }
    }

    // Every object of the batch is registered and placed before any hook runs.
    std::vector<Component*> added;
    for (GameObject* object : batch) {
        const Transform* p = object->transform_.parent_;
        object->activeInHierarchy_ =
            object->activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
        for (auto& c : object->components_) {
            RegisterComponent(*c);
            added.push_back(c.get());
        }
    }
    for (Component* c : added) {
        QueueStart(*c);
        if (c->gameObject_->activeInHierarchy_) WakeAndEnable(*c);
    }
    return first;
}

void World::RegisterObject(std::unique_ptr<GameObject> object) {
    object->world_ = this;
    object->serial_ = nextSerial_++;
    objects_.push_back(object.get());
    owned_.push_back(std::move(object));
    if (objects_.capacity() != objectRoom_) ReserveForObjects();
}

// The one place components join the world's lists: appending with a rising serial keeps every
// list in creation order and lets removal find entries by binary search.
void World::RegisterComponent(Component& component) {
    component.serial_ = nextSerial_++;
    components_.push_back(&component);
    if (components_.capacity() != componentRoom_) ReserveForComponents();
    // Without a type record nothing is known about the hooks: run them rather than skip them.
    const TypeInfo* type = component.type_;
    if (type == nullptr || type->overridesUpdate())
        updateComponents_.emplace_back(&component, component.serial_, component.updateIdle_);
    if (type == nullptr || type->overridesLateUpdate())
        lateUpdateComponents_.emplace_back(&component, component.serial_, false);
}

// The per-frame lists of objects and components get room for all of them whenever the world's
// own lists grow (a level loading), so that removing, parking and starting in a steady game
// never allocates.
void World::ReserveForComponents() {
    componentRoom_ = components_.capacity();
    for (auto* list : {&destroyComponents_, &componentBatch_, &removedComponents_, &destroyedComponents_,
                       &startQueue_, &startScratch_, &startWaiting_}) {
        list->reserve(componentRoom_);
    }
    removalPositions_.reserve(componentRoom_);
    listPositions_.reserve(componentRoom_);
}

void World::ReserveForObjects() {
    objectRoom_ = objects_.capacity();
    for (auto* list :
         {&destroyObjects_, &objectBatch_, &removedObjects_, &markedObjects_, &parkObjects_, &parkBatch_}) {
        list->reserve(objectRoom_);
    }
}

// Flipped in place: during the Update loop an entry not reached yet is seen in its new state in
// the same frame, one already passed in the next, just as if its Update had been called.
void World::OnUpdateIdleChanged(Component& component) {
    const std::size_t at = EntryPosition(updateComponents_, &component, component.serial_);
    if (at != kNotListed) updateComponents_[at].idle = component.updateIdle_;
}

void World::OnComponentAdded(Component& component) {
    RegisterComponent(component);
    QueueStart(component);
    if (component.gameObject_->activeInHierarchy_) WakeAndEnable(component);
}

void World::QueueStart(Component& component) {
    if (component.started_ || component.startQueued_) return;
    component.startQueued_ = true;
    startQueue_.push_back(&component);
}

void World::WakeAndEnable(Component& component) {
    if (component.destroyed_) return;
    if (!component.awake_) {
        component.awake_ = true;
        Detail::GuardedHook(component, "Awake", [&] { component.Awake(); });
    }
    if (component.enabled_ && component.gameObject_->activeInHierarchy_ && !component.enableHookActive_ &&
        !component.destroyed_) {
        component.enableHookActive_ = true;
        Detail::GuardedHook(component, "OnEnable", [&] { component.OnEnable(); });
    }
}

// --- State changes ------------------------------------------------------------------------------

void World::OnActiveChanged(GameObject& object) {
    const Transform* parent = object.transform_.parent_;
    UpdateActiveInHierarchy(object, parent == nullptr || parent->gameObject().activeInHierarchy_);
}

void World::UpdateActiveInHierarchy(GameObject& object, bool parentActive) {
    const bool active = parentActive && object.activeSelf_;
    if (active != object.activeInHierarchy_) {
        object.activeInHierarchy_ = active;
        // Index loops: hooks may add components or children.
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (active) {
                WakeAndEnable(c);
            } else if (c.enableHookActive_) {
                c.enableHookActive_ = false;
                Detail::GuardedHook(c, "OnDisable", [&] { c.OnDisable(); });
            }
        }
    }
    auto& children = object.transform_.children_;
    for (std::size_t i = 0; i < children.size(); ++i) {
        UpdateActiveInHierarchy(children[i]->gameObject(), object.activeInHierarchy_);
    }
}

void World::OnEnabledChanged(Component& component) {
    if (component.destroyed_ || !component.awake_ || !component.gameObject_->activeInHierarchy_) return;
    if (component.enabled_ && !component.enableHookActive_) {
        component.enableHookActive_ = true;
        QueueStart(component);
        Detail::GuardedHook(component, "OnEnable", [&] { component.OnEnable(); });
    } else if (!component.enabled_ && component.enableHookActive_) {
        component.enableHookActive_ = false;
        Detail::GuardedHook(component, "OnDisable", [&] { component.OnDisable(); });
    }
}

// --- Removal ------------------------------------------------------------------------------------

void World::Destroy(GameObject& object, float delaySeconds) {
    if (object.world_ != this) {
        throw std::logic_error("Destroy: \"" + object.name() + "\" is not an object of the running world");
    }
    if (delaySeconds > 0.0f) {
        timedDestroys_.push_back(
            {Ref<Object>(&object), Time::timeAsDouble() + static_cast<double>(delaySeconds)});
        return;
    }
    if (object.destroyPending_ || object.parkPending_ || object.parked_) return;
    if (MarkPark(object)) return;
    MarkDestroy(object);
    destroyObjects_.push_back(&object);
    removalsPending_ = true;
}

void World::Destroy(Component& component, float delaySeconds) {
    if (component.gameObject_ == nullptr || component.gameObject_->world_ != this) {
        throw std::logic_error("Destroy: component " + std::string(component.typeName()) +
                               " is not part of the running world");
    }
    if (delaySeconds > 0.0f) {
        timedDestroys_.push_back(
            {Ref<Object>(&component), Time::timeAsDouble() + static_cast<double>(delaySeconds)});
        return;
    }
    if (component.destroyPending_) return;
    BreakPool(*component.gameObject_);  // the clone no longer matches its original
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
    removalsPending_ = true;
}

void World::MarkDestroy(GameObject& object) {
    if (!object.destroyPending_) {
        object.destroyPending_ = true;
        markedObjects_.push_back(&object);
    }
    for (auto& c : object.components_) c->destroyPending_ = true;
    for (Transform* child : object.transform_.children_) MarkDestroy(child->gameObject());
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object.world_ != this) return;
    object.transform_.root().gameObject().kept_ = true;
}

void World::RunDestroyHooks(Component& component) {
    if (component.destroyed_) return;
    if (component.enableHookActive_) {
        component.enableHookActive_ = false;
        Detail::GuardedHook(component, "OnDisable", [&] { component.OnDisable(); });
    }
    component.destroyed_ = true;
    destroyedComponents_.push_back(&component);
    component.destroyPending_ = true;
    if (component.awake_) Detail::GuardedHook(component, "OnDestroy", [&] { component.OnDestroy(); });
    sequences_->StopAllOwnedBy(component);
}

void World::RunDestroyHooks(GameObject& object) {
    if (!object.destroyPending_) {
        object.destroyPending_ = true;  // parented below a dying object during its hooks
        markedObjects_.push_back(&object);
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) RunDestroyHooks(*object.components_[i]);
    auto& children = object.transform_.children_;
    for (std::size_t i = 0; i < children.size(); ++i) RunDestroyHooks(children[i]->gameObject());
}

void World::ApplyRemovals() {
    if (!timedDestroys_.empty()) {
        const double now = Time::timeAsDouble();
        std::vector<Ref<Object>>& due = dueDestroys_;
        due.clear();
        std::erase_if(timedDestroys_, [&](const TimedDestroy& entry) {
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
    if (!removalsPending_) return;

    // Hooks first (they may destroy more), then the memory, so that every OnDestroy of this
    // frame still sees the others' objects. The lists are members so that their capacity
    // carries over: a frame that removes a few objects allocates nothing.
    std::vector<GameObject*>& objects = removedObjects_;
    std::vector<Component*>& components = removedComponents_;
    objects.clear();
    components.clear();
    while (!destroyObjects_.empty() || !destroyComponents_.empty() || !parkObjects_.empty()) {
        // Index loops: hooks that create objects may give these lists more room.
        parkBatch_.swap(parkObjects_);
        for (std::size_t i = 0; i < parkBatch_.size(); ++i) {
            if (!parkBatch_[i]->destroyPending_) Park(*parkBatch_[i]);
        }
        parkBatch_.clear();
        objectBatch_.swap(destroyObjects_);
        componentBatch_.swap(destroyComponents_);
        for (std::size_t i = 0; i < componentBatch_.size(); ++i) {
            RunDestroyHooks(*componentBatch_[i]);
            components.push_back(componentBatch_[i]);
        }
        for (std::size_t i = 0; i < objectBatch_.size(); ++i) {
            RunDestroyHooks(*objectBatch_[i]);
            objects.push_back(objectBatch_[i]);
        }
        objectBatch_.clear();
        componentBatch_.clear();
    }
    removalsPending_ = false;

    // Unlink destroyed subtrees from surviving parents, and every destroyed object from its
    // own family, so objects can be freed in any order.
    for (GameObject* o : objects) {
        Transform& t = o->transform_;
        if (t.parent_ != nullptr && !t.parent_->gameObject().destroyPending_) t.DetachFromParent();
    }
    // Every object marked for removal has been through its hooks by now; a component added to
    // one of them during those hooks goes with it too.
    auto gone = [](const Component* c) { return c->destroyed_ || c->gameObject_->destroyPending_; };
    EraseRemovedComponents();
    std::erase_if(startQueue_, gone);
    for (Component* c : components) {
        GameObject& owner = *c->gameObject_;
        if (owner.destroyPending_) continue;  // goes with its object
        std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    EraseRemovedObjects();
    objects.clear();  // freed now
    components.clear();
    assert(std::none_of(components_.begin(), components_.end(), gone));
    assert(std::none_of(objects_.begin(), objects_.end(),
                        [](const GameObject* o) { return o->destroyPending_; }));
}

// The removed components are exactly those that went through their destroy hooks plus every
// component of a marked object (one added to it after its hooks had passed got none). Both were
// recorded as they happened, so no list is searched entry by entry: a big world pays for what
// is removed, not for what stays.
void World::EraseRemovedComponents() {
    std::vector<std::size_t>& positions = removalPositions_;
    positions.clear();
    auto serialOf = [](const Component* c) { return c->serial_; };
    auto add = [&](const Component* c) {
        const std::size_t at = PositionBySerial(components_, c, serialOf);
        assert(at != kNotListed);
        if (at != kNotListed) positions.push_back(at);
    };
    for (const Component* c : destroyedComponents_) add(c);
    for (const GameObject* o : markedObjects_) {
        for (const auto& c : o->components_) add(c.get());
    }
    destroyedComponents_.clear();
    if (positions.empty()) return;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    // The hook lists are subsequences of components_, so ascending positions there give
    // ascending positions in them.
    std::vector<std::size_t>& listed = listPositions_;
    for (std::vector<HookEntry>* list : {&updateComponents_, &lateUpdateComponents_}) {
        listed.clear();
        for (const std::size_t at : positions) {
            const Component* c = components_[at];
            const std::size_t inList = EntryPosition(*list, c, c->serial_);
            if (inList != kNotListed) listed.push_back(inList);
        }
        EraseAt(*list, listed);
    }
    EraseAt(components_, positions);
}

// Frees every marked object. objects_ and owned_ are filled and compacted together, so an
// object's position is the same in both.
void World::EraseRemovedObjects() {
    if (markedObjects_.empty()) return;
    std::vector<std::size_t>& positions = removalPositions_;
    positions.clear();
    auto serialOf = [](const GameObject* o) { return o->serial_; };
    for (const GameObject* o : markedObjects_) {
        const std::size_t at = PositionBySerial(objects_, o, serialOf);
        assert(at != kNotListed);
        if (at != kNotListed) positions.push_back(at);
    }
    markedObjects_.clear();
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const std::size_t at : positions) {
        GameObject& removed = *objects_[at];
        assert(owned_[at].get() == &removed);
        for (Transform* child : removed.transform_.children_) {
            // Parented below a removed object during its hooks: it survives as a root.
            if (!child->gameObject().destroyPending_) {
                child->parent_ = nullptr;
                child->MarkDirty();
            }
        }
        removed.transform_.parent_ = nullptr;
        removed.transform_.children_.clear();
        if (Detail::PooledClone* clone = removed.pool_) {
            clone->broken = true;
            ++clone->freed;
        }
    }
    EraseAt(objects_, positions);
    EraseAt(owned_, positions);
    // Pooled clones whose objects are all gone (a scene unload, a changed clone) are forgotten.
    const auto gone = [](const Detail::PooledClone* clone) { return clone->freed == clone->members.size(); };
    for (ReadyClones& ready : ready_) {
        std::erase_if(ready.clones, gone);
    }
    std::erase_if(pooled_,
                  [&](const std::unique_ptr<Detail::PooledClone>& clone) { return gone(clone.get()); });
}

void World::UnloadSceneObjects(const Scene& next) {
    for (GameObject* object : objects_) {
        if (object->transform_.parent_ == nullptr && !object->kept_ && !object->destroyPending_) {
            MarkDestroy(*object);
            destroyObjects_.push_back(object);
            removalsPending_ = true;
        }
    }
    ApplyRemovals();
    activeScene_ = next;
}

void World::DestroyAll() {
    for (GameObject* object : objects_) {
        if (object->transform_.parent_ == nullptr && !object->destroyPending_) {
            MarkDestroy(*object);
            destroyObjects_.push_back(object);
            removalsPending_ = true;
        }
    }
    timedDestroys_.clear();
    parkObjects_.clear();
    ApplyRemovals();
    // Anything created by an OnDestroy during shutdown goes too, without hooks.
    sequences_->StopAll();
    components_.clear();
    updateComponents_.clear();
    lateUpdateComponents_.clear();
    markedObjects_.clear();
    destroyedComponents_.clear();
    startQueue_.clear();
    objects_.clear();
    for (auto& owned : owned_) {
        owned->transform_.parent_ = nullptr;
        owned->transform_.children_.clear();
    }
    owned_.clear();
    pooled_.clear();
    ready_.clear();
}

// --- Frame steps --------------------------------------------------------------------------------

void World::RunStarts() {
    std::vector<Component*>& waiting = startWaiting_;
    waiting.clear();
    while (!startQueue_.empty()) {
        startScratch_.clear();
        startScratch_.swap(startQueue_);
        // Index loop: a Start that creates objects may give the lists more room.
        for (std::size_t i = 0; i < startScratch_.size(); ++i) {
            Component* c = startScratch_[i];
            if (c->destroyPending_ || c->started_) {
                c->startQueued_ = false;
                continue;
            }
            if (c->enabled_ && c->awake_ && c->gameObject_->activeInHierarchy_) {
                c->startQueued_ = false;
                c->started_ = true;
                Detail::GuardedHook(*c, "Start", [&] { c->Start(); });
            } else {
                waiting.push_back(c);
            }
        }
    }
    startScratch_.clear();
    startQueue_.swap(waiting);  // `waiting` (now the old, empty queue) keeps its capacity
}

// Components added during the loop are appended behind `count` and wait for the next frame
// (they have not started anyway); the index loop survives the list growing. An idle entry is
// passed over on its own flag: most components of a big world sit idle, and reading each of
// them (and its object) only to learn that would cost more than the Updates that do run.
// The loop's place is a member: a respawn during an Update moves entries of the list (see
// Revive), and shifts the place and the end with them.
void World::RunUpdates() {
    LoopCursor& at = updateCursor_;
    at = {0, updateComponents_.size(), true};
    for (; at.index < at.end; ++at.index) {
        const HookEntry& entry = updateComponents_[at.index];
        if (entry.idle) continue;
        Component* c = entry.component;
        if (c->started_ && c->enabled_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
            Detail::GuardedHook(*c, "Update", [&] { c->Update(); });
        }
    }
    at.running = false;
}

void World::RunSequences() { sequences_->ResumeAll(); }

void World::RunLateUpdates() {
    LoopCursor& at = lateCursor_;
    at = {0, lateUpdateComponents_.size(), true};
    for (; at.index < at.end; ++at.index) {
        Component* c = lateUpdateComponents_[at.index].component;
        if (c->started_ && c->enabled_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
            Detail::GuardedHook(*c, "LateUpdate", [&] { c->LateUpdate(); });
        }
    }
    at.running = false;
}

void World::SendApplicationPause(bool paused) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awake_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
            Detail::GuardedHook(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void World::SendApplicationFocus(bool focused) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awake_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
            Detail::GuardedHook(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
        }
    }
}

void World::SendApplicationQuit() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awake_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
            Detail::GuardedHook(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
}

// --- Finds --------------------------------------------------------------------------------------

GameObject* World::Find(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (o->activeInHierarchy_ && o->name_ == name) return o;
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (GameObject* o : objects_) {
        if (o->activeInHierarchy_ && o->tag_ == tag) return o;
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (GameObject* o : objects_) {
        if (o->activeInHierarchy_ && o->tag_ == tag) found.push_back(o);
    }
    return found;
}

GameObject* World::FindByPath(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* o : objects_) {
        if (o->transform_.parent_ != nullptr || o->name_ != rootName || o->destroyPending_) continue;
        if (slash == std::string_view::npos) return o;
        if (Transform* t = o->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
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
    for (ReadyClones& ready : ready_) {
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
        for (GameObject* member : clone.members) member->parkPending_ = true;
        Park(made);
    }
}

Detail::PooledClone& World::Pool(GameObject& made, const GameObject& original) {
    auto clone = std::make_unique<Detail::PooledClone>();
    clone->original = Ref<GameObject>(const_cast<GameObject*>(&original));
    Subtree<const GameObject>(original, clone->originals, nullptr, -1);
    Subtree<GameObject>(made, clone->members, &clone->parents, -1);
    if (clone->members.size() != clone->originals.size()) clone->broken = true;  // an Awake added objects
    for (GameObject* member : clone->members) member->pool_ = clone.get();
    pooled_.push_back(std::move(clone));
    ReadyClones* ready = nullptr;
    for (ReadyClones& entry : ready_) {
        if (entry.original == &original) ready = &entry;
    }
    if (ready == nullptr) ready = &ready_.emplace_back(ReadyClones{&original, {}, 0});
    ready->clones.reserve(++ready->total);  // room for all of them: parking never allocates
    return *pooled_.back();
}

// Marks the subtree for parking, if it is exactly a part of a pooled clone's tree; false (and
// nothing marked) otherwise, for an ordinary removal.
bool World::MarkPark(GameObject& object) {
    Detail::PooledClone* clone = object.pool_;
    if (clone == nullptr || clone->broken) return false;
    bool whole = true;
    const auto check = [&](auto& self, GameObject& o) -> void {
        if (o.pool_ != clone || o.parked_) whole = false;
        for (Transform* child : o.transform_.children_) self(self, child->gameObject());
    };
    check(check, object);
    if (!whole) {
        clone->broken = true;
        return false;
    }
    if (object.parkPending_) return true;
    const auto mark = [&](auto& self, GameObject& o) -> void {
        o.parkPending_ = true;
        for (Transform* child : o.transform_.children_) self(self, child->gameObject());
    };
    mark(mark, object);
    parkObjects_.push_back(&object);
    removalsPending_ = true;
    return true;
}

// Whether a parked clone still has exactly its own objects below each of its objects (nothing
// was parented under it while it waited).
bool World::Intact(const Detail::PooledClone& clone) const {
    for (const GameObject* member : clone.members) {
        for (const Transform* child : member->transform_.children_) {
            if (child->gameObject_->pool_ != &clone) return false;
        }
    }
    return true;
}

void World::BreakPool(GameObject& object) {
    if (object.pool_ != nullptr) object.pool_->broken = true;
}

// The subtree goes out of play: OnDisable for what is enabled, its sequences end, and its
// components will go through Awake and Start again when respawned.
void World::Park(GameObject& object) {
    const auto park = [&](auto& self, GameObject& o) -> void {
        if (o.parked_) return;
        o.activeInHierarchy_ = false;
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.enableHookActive_) {
                c.enableHookActive_ = false;
                Detail::GuardedHook(c, "OnDisable", [&] { c.OnDisable(); });
            }
            sequences_->StopAllOwnedBy(c);
        }
        o.parked_ = true;
        o.parkPending_ = false;
        if (o.pool_ != nullptr) ++o.pool_->parked;
        for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) {
            self(self, o.transform_.children_[i]->gameObject());
        }
    };
    park(park, object);
    // Components that never started leave the start queue: they start again when respawned.
    std::erase_if(startQueue_, [](Component* c) {
        if (!c->gameObject_->parked_) return false;
        c->startQueued_ = false;
        return true;
    });
    Detail::PooledClone* clone = object.pool_;
    if (clone == nullptr || clone->broken || clone->parked != clone->members.size()) return;
    for (ReadyClones& ready : ready_) {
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
        Transform& t = member->transform_;
        if (t.parent_ != nullptr && t.parent_->gameObject_->pool_ != &clone) t.DetachFromParent();
        t.children_.clear();
        t.dirty_ = false;
        t.childrenDirty_ = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& member = *clone.members[i];
        const GameObject& source = *clone.originals[i];
        Transform& t = member.transform_;
        const int parent = clone.parents[i];
        t.parent_ = parent < 0 ? nullptr : &clone.members[static_cast<std::size_t>(parent)]->transform_;
        if (t.parent_ != nullptr) t.parent_->children_.push_back(&t);
        t.localPosition_ = parent < 0 ? position : source.transform_.localPosition_;
        t.localRotation_ = parent < 0 ? rotation : source.transform_.localRotation_;
        t.localScale_ = source.transform_.localScale_;
        member.activeSelf_ = source.activeSelf_;
        member.parked_ = false;
        for (std::size_t k = 0; k < member.components_.size() && k < source.components_.size(); ++k) {
            Component& c = *member.components_[k];
            c.enabled_ = source.components_[k]->enabled_;
            c.awake_ = false;
            c.started_ = false;
        }
    }
    clone.parked = 0;
    clone.members.front()->transform_.MarkDirty();

    // Last in the creation order, as a new clone.
    std::vector<std::size_t>& positions = removalPositions_;
    auto serialOf = [](const Component* c) { return c->serial_; };
    positions.clear();
    for (GameObject* member : clone.members) {
        for (const auto& c : member->components_)
            positions.push_back(PositionBySerial(components_, c.get(), serialOf));
    }
    std::sort(positions.begin(), positions.end());
    std::vector<std::size_t>& listed = listPositions_;
    const std::pair<std::vector<HookEntry>*, LoopCursor*> lists[] = {{&updateComponents_, &updateCursor_},
                                                                     {&lateUpdateComponents_, &lateCursor_}};
    for (const auto& [list, cursor] : lists) {
        listed.clear();
        for (const std::size_t at : positions) {
            const Component* c = components_[at];
            const std::size_t inList = EntryPosition(*list, c, c->serial_);
            if (inList != kNotListed) listed.push_back(inList);
        }
        std::sort(listed.begin(), listed.end());
        if (cursor->running) {
            // A loop over this list is running: its place and end move down with the entries
            // taken out before them (the entry it is at is in play, so never one of these).
            const auto before = [&](std::size_t at) {
                return static_cast<std::size_t>(std::lower_bound(listed.begin(), listed.end(), at) -
                                                listed.begin());
            };
            cursor->end -= before(cursor->end);
            cursor->index -= before(cursor->index);
        }
        EraseAt(*list, listed);
    }
    EraseAt(components_, positions);
    positions.clear();
    auto objectSerial = [](const GameObject* o) { return o->serial_; };
    for (GameObject* member : clone.members)
        positions.push_back(PositionBySerial(objects_, member, objectSerial));
    std::sort(positions.begin(), positions.end());
    reviving_.clear();
    for (GameObject* member : clone.members) {
        const std::size_t at = PositionBySerial(objects_, member, objectSerial);
        reviving_.push_back(std::move(owned_[at]));
    }
    EraseAt(objects_, positions);
    EraseAt(owned_, positions);
    for (auto& member : reviving_) RegisterObject(std::move(member));
    reviving_.clear();

    for (GameObject* member : clone.members) {
        const Transform* p = member->transform_.parent_;
        member->activeInHierarchy_ =
            member->activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
        for (auto& c : member->components_) RegisterComponent(*c);
    }
    for (GameObject* member : clone.members) {
        for (auto& c : member->components_) {
            QueueStart(*c);
            if (c->gameObject_->activeInHierarchy_) WakeAndEnable(*c);
        }
    }
}

}  // namespace Platform
