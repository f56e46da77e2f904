#pragma once
// Base class of everything attached to a game object: game behaviours, colliders, widgets.
//
// Lifecycle (all on the main thread, driven by the engine's frame loop):
// - Awake: once, when the component is created on an object that is active in the hierarchy
//   (or, for an inactive object, when it first becomes active). All fields of a loaded scene or
//   cloned template are set before any Awake of that batch runs.
// - OnEnable / OnDisable: whenever the component becomes (or stops being) enabled on an object
//   active in the hierarchy; OnEnable follows Awake at once.
// - Start: once, in frame step 4 of the first frame in which the component is enabled and its
//   object active. A component created before step 4 of a frame starts in that frame; one
//   created later (in an Update, a sequence, a late update) starts in the next frame. Start
//   always runs before the component's first Update.
// - Update (step 5) and LateUpdate (step 7): every frame while enabled and active, in creation
//   order, never before Start and not after `Destroy` was called on it. A type that does not
//   override them costs those frame loops nothing (the world knows it from the type).
// - OnTriggerEnter: from the physics system, after a fixed step.
// - OnApplicationPause/Focus/Quit: when the engine is told; every component of active objects.
// - OnDestroy: at the end of the frame in which `Destroy` was called on it or its object (after
//   OnDisable), or when its scene is unloaded; its handles read as none afterwards.
//
// Timed sequences (see sequence.hpp) are owned by the component that started them: they keep
// running while it is disabled and end when it is destroyed.
//
// Settings fields are declared once in `VisitFields`; that single list serves loading from data
// files, cloning and debugging. Call the base class's `VisitFields` first.
//
// Who owns what: the component owns its lifecycle flags (awake, started, queued to start,
// between OnEnable and OnDisable, destroyed) and moves them only through the steps of its
// "engine side" below. The world calls those steps as it drives the lifecycle, the object calls
// `AttachTo` when it adds the component, the sequence scheduler counts its sequences. Game code
// has no use for them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/object.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/sequence.hpp"

namespace Platform {

class Collider;  // defined by the physics module
class FieldVisitor;
class GameObject;
class Transform;
class TypeInfo;
class World;

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    // The object's name (components have no name of their own).
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return _enabled; }
    // Fires OnEnable/OnDisable when the effective state changes on an active object.
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and awake.
    bool isActiveAndEnabled() const;
    // Whether the Update loop currently passes this component over (see SetUpdateIdle).
    bool updateIdle() const { return _updateIdle; }
    // Whether its Update and LateUpdate are due: started, enabled, not being destroyed, on an
    // object active in the hierarchy (and for Update, not idle).
    bool hooksDue() const { return _hooksDue; }

    // The registered type (its name is what data files use).
    const TypeInfo& type() const { return *_type; }
    std::string_view typeName() const;

    // --- Settings fields ---------------------------------------------------------------------
    virtual void VisitFields(FieldVisitor& visitor);

    // --- Timed sequences ---------------------------------------------------------------------
    // Runs `sequence` at once up to its first wait, then once per frame after the updates.
    // Throws std::logic_error when the component is not in a running world (e.g. a template).
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(const SequenceHandle& handle);
    void StopAllSequences();

    // --- Shortcuts to the object's components (see GameObject) ------------------------------
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // --- Lifecycle hooks (called by the engine; see the order above) -------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    // Raised by other systems (physics, the app shell) through these public entry points.
    virtual void OnTriggerEnter(Collider& other);
    virtual void OnApplicationPause(bool paused);
    virtual void OnApplicationFocus(bool focused);
    virtual void OnApplicationQuit() {}

protected:
    // For a type whose Update has nothing to do for a while (an effect that is not playing):
    // while idle, the Update loop passes the component over without reading it. Only for an
    // Update that would return at once anyway, since the skip is invisible only then. Takes effect
    // at once, in the middle of the Update loop too: a component woken there gets its Update in
    // that frame if the loop has not passed it yet. May be set before the component joins a
    // world (in the constructor, say).
    void SetUpdateIdle(bool idle);

public:
    // --- Engine side -------------------------------------------------------------------------
    // Once, by the object that adds it.
    void AttachTo(GameObject& owner, const TypeInfo& type);
    bool attached() const { return _gameObject != nullptr; }
    // The world's registration count; its lists are sorted by it.
    std::uint64_t serial() const { return _serial; }
    void SetSerial(std::uint64_t serial) { _serial = serial; }
    bool awake() const { return _awake; }
    // Each of these returns whether the step was due (its hook is to run now).
    bool MarkAwake() { return !std::exchange(_awake, true); }
    bool EnterEnabled() { return !std::exchange(_enableHookActive, true); }  // OnEnable due
    bool LeaveEnabled() { return std::exchange(_enableHookActive, false); }  // OnDisable due
    bool MarkStartQueued() { return !_started && !std::exchange(_startQueued, true); }
    void LeaveStartQueue() { _startQueued = false; }
    bool started() const { return _started; }
    void MarkStarted() {
        _startQueued = false;
        _started = true;
        RefreshHooksDue();
    }
    // From the `Destroy` call on; `destroyed` once OnDestroy has run.
    bool destroyPending() const { return _destroyPending; }
    void MarkDestroyPending() {
        _destroyPending = true;
        RefreshHooksDue();
    }
    bool destroyed() const { return _destroyed; }
    void MarkDestroyed() {
        _destroyed = true;
        MarkDestroyPending();
    }
    // A parked pooled clone's component, handed out again: back to its original's enabled flag,
    // to go through Awake and Start again.
    void ResetForRespawn(bool enabled) {
        _enabled = enabled;
        _awake = false;
        _started = false;
        RefreshHooksDue();
    }
    // After any change of what `hooksDue` is made of; the object calls it when its active state
    // in the hierarchy changes. The world's hook lists mirror the flag, so that the frame loops
    // decide on their entries alone.
    void RefreshHooksDue();
    std::size_t sequenceCount() const { return _sequenceCount; }
    void OnSequenceStarted() { ++_sequenceCount; }
    void OnSequenceEnded() {
        if (_sequenceCount > 0) --_sequenceCount;
    }

private:
    World* RunningWorld() const;

    GameObject* _gameObject = nullptr;
    const TypeInfo* _type = nullptr;
    std::uint64_t _serial = 0;
    std::size_t _sequenceCount = 0;
    bool _enabled = true;
    bool _awake = false;
    bool _enableHookActive = false;  // OnEnable was called and OnDisable not yet
    bool _started = false;
    bool _startQueued = false;
    bool _destroyPending = false;
    bool _destroyed = false;   // OnDestroy has run
    bool _updateIdle = false;  // mirrored in the world's Update list
    bool _hooksDue = false;    // mirrored in the world's Update and LateUpdate lists
};

}  // namespace Platform

#include "platform/scene/game_object.hpp"
