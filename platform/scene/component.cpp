/*
 * Keeps a component's flags and tells the world when they change. Setters store the flag first and
 * notify second, so the world reads current values; without a world they only store.
 */
#include "platform/scene/component.hpp"

#include <stdexcept>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/sequence_scheduler.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

Component::Component() = default;
Component::~Component() = default;

// Null before AttachTo, and while the object belongs to no world.
World* Component::RunningWorld() const { return _gameObject != nullptr ? _gameObject->world() : nullptr; }

void Component::AttachTo(GameObject& owner, const TypeInfo& type) {
    _gameObject = &owner;
    _type = &type;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The due flag is brought up to date before the world hears of the enabled change.
    RefreshHooksDue();
    if (World* world = RunningWorld()) world->OnEnabledChanged(*this);
}

void Component::SetUpdateIdle(bool idle) {
    if (_updateIdle == idle) return;
    _updateIdle = idle;
    if (World* world = RunningWorld()) world->OnHookStateChanged(*this);
}

void Component::RefreshHooksDue() {
    // Recomputed from scratch, so callers need not know which condition changed. The world is told
    // only when the result flips: starting a disabled component reports nothing.
    const bool due = _started && _enabled && !_destroyPending && _gameObject != nullptr &&
                     _gameObject->activeInHierarchy();
    if (due == _hooksDue) return;
    _hooksDue = due;
    if (World* world = RunningWorld()) world->OnHookStateChanged(*this);
}

// Asks for awake, not started, and ignores a pending destroy, so it can be true while hooksDue is
// false.
bool Component::isActiveAndEnabled() const {
    return _enabled && _awake && _gameObject != nullptr && _gameObject->activeInHierarchy();
}

std::string_view Component::typeName() const {
    return _type != nullptr ? std::string_view(_type->name()) : "Component";
}

void Component::VisitFields(FieldVisitor& visitor) { (void)visitor; }

SequenceHandle Component::StartSequence(Sequence sequence) {
    World* world = RunningWorld();
    // Starting without a world throws, while StopAllSequences below quietly does nothing.
    if (world == nullptr) {
        throw std::logic_error("StartSequence: component " + std::string(typeName()) +
                               " is not part of a running world");
    }
    return world->sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(const SequenceHandle& handle) { handle.Stop(); }

void Component::StopAllSequences() {
    if (World* world = RunningWorld()) world->sequences().StopAllOwnedBy(*this);
}

void Component::OnTriggerEnter(Collider& other) { (void)other; }
void Component::OnApplicationPause(bool paused) { (void)paused; }
void Component::OnApplicationFocus(bool focused) { (void)focused; }

}  // namespace Platform
