#pragma once
// Animation controller parameters: named floats, bools and triggers that game code sets and the
// animation side (the renderer's pose selection, tests) reads.
//
// Contract:
// - Parameters spring into existence on first use; reading one never set gives 0 / false.
// - A float, a bool and a trigger may share a name; they are separate parameters.
// - A trigger stays set until `ConsumeTrigger` (the animation side took it) or `ResetTrigger`.
//   `TriggerCount` counts every `SetTrigger` call since creation, consumed or not, so tests can
//   tell "set twice" from "set once".
// - Setting an existing parameter allocates nothing: a steady frame that feeds "Moving" every
//   update stays allocation-free. Neither does the first use of one of the first eight
//   parameters with a name of up to 15 characters (room is made at creation), so that a bite's
//   first trigger in the middle of a fight allocates nothing either.
// - A `ParameterId` names one parameter of the animator that gave it, found once (at set-up):
//   the calls that take one look nothing up by name, nor read anything of the animator but
//   that parameter. Use it only with the animator that gave it (keep a `Ref` to that one beside
//   it); a default id, or one of another kind, sets nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"

namespace Platform {

class Animator : public Component {
    enum class Kind : std::uint8_t { Float, Bool, Trigger };

public:
    class ParameterId {
    public:
        ParameterId() = default;

    private:
        friend class Animator;
        ParameterId(std::uint32_t index, Kind kind) : _index(index), _kind(kind) {}
        std::uint32_t _index = 0xFFFFFFFFu;
        Kind _kind = Kind::Float;
    };

    Animator();

    // Name of the animation set the renderer plays for this object (editor data; free text).
    std::string controller;

    // The parameter of that name and kind, made when missing.
    ParameterId FloatParameter(std::string_view name) { return Id(name, Kind::Float); }
    ParameterId BoolParameter(std::string_view name) { return Id(name, Kind::Bool); }
    ParameterId TriggerParameter(std::string_view name) { return Id(name, Kind::Trigger); }

    void SetFloat(const ParameterId& id, float value);
    void SetBool(const ParameterId& id, bool value);
    void SetTrigger(const ParameterId& id);

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // Set and not yet consumed or reset.
    bool GetTrigger(std::string_view name) const;
    // True when the trigger was set; clears it.
    bool ConsumeTrigger(std::string_view name);
    // How often `SetTrigger(name)` was called since creation.
    int TriggerCount(std::string_view name) const;
    // Clears every trigger (counts are kept).
    void ResetAllTriggers();

    void VisitFields(FieldVisitor& visitor) override;

private:
    // What a parameter holds, apart from its name: the first ones inside the animator, so that
    // setting one by id reads nothing else (a crowd sets "Moving" every frame).
    struct Value {
        float number = 0.0f;
        int count = 0;
        Kind kind = Kind::Float;
        bool flag = false;
    };
    static constexpr std::size_t INNER_VALUES = 8;  // more than any of the game's controllers uses
    struct Name {
        std::string text;
        Kind kind;
    };

    // The index of the parameter, or -1.
    int Find(std::string_view name, Kind kind) const;
    // The index of the parameter, made when missing.
    std::uint32_t Make(std::string_view name, Kind kind);
    Value& Obtain(std::string_view name, Kind kind);
    ParameterId Id(std::string_view name, Kind kind);
    Value& ValueAt(std::size_t index) {
        return index < INNER_VALUES ? _inner[index] : _outer[index - INNER_VALUES];
    }
    const Value& ValueAt(std::size_t index) const {
        return index < INNER_VALUES ? _inner[index] : _outer[index - INNER_VALUES];
    }
    Value* At(const ParameterId& id, Kind kind);
    const Value* Named(std::string_view name, Kind kind) const;
    Value* Named(std::string_view name, Kind kind);

    std::uint32_t _count = 0;
    Value _inner[INNER_VALUES];
    std::vector<Value> _outer;  // of the parameters past the first INNER_VALUES
    std::vector<Name> _names;   // by index
};

}  // namespace Platform
