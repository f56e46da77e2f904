#include "platform/presentation/animator.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Animator, "Animator")

namespace Platform {

namespace {

constexpr std::size_t RESERVED_PARAMETERS = 8;  // more than any of the game's controllers uses

}  // namespace

Animator::Animator() { _parameters.reserve(RESERVED_PARAMETERS); }

Animator::Parameter* Animator::Find(std::string_view name, Kind kind) {
    for (Parameter& p : _parameters) {
        if (p.kind == kind && p.name == name) return &p;
    }
    return nullptr;
}

const Animator::Parameter* Animator::Find(std::string_view name, Kind kind) const {
    for (const Parameter& p : _parameters) {
        if (p.kind == kind && p.name == name) return &p;
    }
    return nullptr;
}

Animator::Parameter& Animator::Obtain(std::string_view name, Kind kind) {
    if (Parameter* existing = Find(name, kind)) return *existing;
    _parameters.push_back({std::string(name), kind});
    return _parameters.back();
}

void Animator::SetFloat(std::string_view name, float value) { Obtain(name, Kind::Float).number = value; }

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Find(name, Kind::Float);
    return p != nullptr ? p->number : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) { Obtain(name, Kind::Bool).flag = value; }

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name, Kind::Bool);
    return p != nullptr && p->flag;
}

void Animator::SetTrigger(std::string_view name) {
    Parameter& p = Obtain(name, Kind::Trigger);
    p.flag = true;
    ++p.count;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, Kind::Trigger)) p->flag = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    const Parameter* p = Find(name, Kind::Trigger);
    return p != nullptr && p->flag;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    Parameter* p = Find(name, Kind::Trigger);
    if (p == nullptr || !p->flag) return false;
    p->flag = false;
    return true;
}

int Animator::TriggerCount(std::string_view name) const {
    const Parameter* p = Find(name, Kind::Trigger);
    return p != nullptr ? p->count : 0;
}

void Animator::ResetAllTriggers() {
    for (Parameter& p : _parameters) {
        if (p.kind == Kind::Trigger) p.flag = false;
    }
}

void Animator::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("controller", controller);
}

}  // namespace Platform
