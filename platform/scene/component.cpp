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

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ != nullptr && gameObject_->world_ != nullptr)
        gameObject_->world_->OnEnabledChanged(*this);
}

void Component::SetUpdateIdle(bool idle) {
    if (updateIdle_ == idle) return;
    updateIdle_ = idle;
    if (gameObject_ != nullptr && gameObject_->world_ != nullptr)
        gameObject_->world_->OnUpdateIdleChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && awake_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

std::string_view Component::typeName() const {
    return type_ != nullptr ? std::string_view(type_->name()) : "Component";
}

void Component::VisitFields(FieldVisitor& visitor) { (void)visitor; }

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (gameObject_ == nullptr || gameObject_->world_ == nullptr) {
        throw std::logic_error("StartSequence: component " + std::string(typeName()) +
                               " is not part of a running world");
    }
    return gameObject_->world_->sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(const SequenceHandle& handle) { handle.Stop(); }

void Component::StopAllSequences() {
    if (gameObject_ != nullptr && gameObject_->world_ != nullptr) {
        gameObject_->world_->sequences().StopAllOwnedBy(*this);
    }
}

void Component::OnTriggerEnter(Collider& other) { (void)other; }
void Component::OnApplicationPause(bool paused) { (void)paused; }
void Component::OnApplicationFocus(bool focused) { (void)focused; }

}  // namespace Platform
