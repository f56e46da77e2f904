/*
 * Stores parameters in two parallel sequences, names with their kinds in one and values in the
 * other, joined by a shared index. Calls by name scan the names for that index; calls by id go
 * straight to the value. Setters by name and id requests create what is missing, while getters,
 * resets and consumption only look up.
 */
#include "platform/presentation/animator.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Animator, "Animator")

namespace Platform {

Animator::Animator() { _names.reserve(INNER_VALUES); }

// Linear scan that compares the kind first, so the same text under another kind is passed over.
// The index found is valid for both `_names` and `ValueAt`.
int Animator::Find(std::string_view name, Kind kind) const {
    for (std::size_t i = 0; i < _names.size(); ++i) {
        if (_names[i].kind == kind && _names[i].text == name) return static_cast<int>(i);
    }
    return -1;
}

std::uint32_t Animator::Make(std::string_view name, Kind kind) {
    const int found = Find(name, kind);
    if (found >= 0) return static_cast<std::uint32_t>(found);
    _names.push_back({std::string(name), kind});
    // Must come before `ValueAt(_count)`: the ninth parameter has index 8 and lives in
    // `_outer[0]`, which has to exist by then. Growing `_outer` may move its values, so don't keep
    // a `Value` reference across a call that can create a parameter; indices stay good.
    if (_count >= INNER_VALUES) _outer.emplace_back();
    ValueAt(_count).kind = kind;
    return _count++;
}

Animator::Value& Animator::Obtain(std::string_view name, Kind kind) { return ValueAt(Make(name, kind)); }

Animator::ParameterId Animator::Id(std::string_view name, Kind kind) { return {Make(name, kind), kind}; }

// Parameters are never removed: an index this animator gave stays its parameter.
Animator::Value* Animator::At(const ParameterId& id, Kind kind) {
    // A default id fails the range check, as its index is the largest 32-bit value. The stored
    // kind is compared as well, because an index can be in range here and yet belong to a
    // parameter of another kind.
    if (id._kind != kind || id._index >= _count) return nullptr;
    Value& value = ValueAt(id._index);
    return value.kind == kind ? &value : nullptr;
}

const Animator::Value* Animator::Named(std::string_view name, Kind kind) const {
    const int found = Find(name, kind);
    return found >= 0 ? &ValueAt(static_cast<std::size_t>(found)) : nullptr;
}

Animator::Value* Animator::Named(std::string_view name, Kind kind) {
    const int found = Find(name, kind);
    return found >= 0 ? &ValueAt(static_cast<std::size_t>(found)) : nullptr;
}

void Animator::SetFloat(const ParameterId& id, float value) {
    if (Value* p = At(id, Kind::Float)) p->number = value;
}

void Animator::SetBool(const ParameterId& id, bool value) {
    if (Value* p = At(id, Kind::Bool)) p->flag = value;
}

void Animator::SetTrigger(const ParameterId& id) {
    if (Value* p = At(id, Kind::Trigger)) {
        p->flag = true;
        ++p->count;
    }
}

void Animator::SetFloat(std::string_view name, float value) { Obtain(name, Kind::Float).number = value; }

float Animator::GetFloat(std::string_view name) const {
    const Value* p = Named(name, Kind::Float);
    return p != nullptr ? p->number : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) { Obtain(name, Kind::Bool).flag = value; }

bool Animator::GetBool(std::string_view name) const {
    const Value* p = Named(name, Kind::Bool);
    return p != nullptr && p->flag;
}

// Setting a trigger twice before it is consumed leaves one pending flag but a count of 2, so a
// single `ConsumeTrigger` clears both.
void Animator::SetTrigger(std::string_view name) {
    Value& p = Obtain(name, Kind::Trigger);
    p.flag = true;
    ++p.count;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Value* p = Named(name, Kind::Trigger)) p->flag = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    const Value* p = Named(name, Kind::Trigger);
    return p != nullptr && p->flag;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    Value* p = Named(name, Kind::Trigger);
    if (p == nullptr || !p->flag) return false;
    p->flag = false;
    return true;
}

int Animator::TriggerCount(std::string_view name) const {
    const Value* p = Named(name, Kind::Trigger);
    return p != nullptr ? p->count : 0;
}

void Animator::ResetAllTriggers() {
    for (std::uint32_t i = 0; i < _count; ++i) {
        Value& value = ValueAt(i);
        if (value.kind == Kind::Trigger) value.flag = false;
    }
}

// Only the controller name is visited; parameters and their values are run-time state.
void Animator::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("controller", controller);
}

}  // namespace Platform
