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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"

namespace Platform {

class Animator : public Component {
public:
    Animator();

    // Name of the animation set the renderer plays for this object (editor data; free text).
    std::string controller;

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
    enum class Kind : std::uint8_t { Float, Bool, Trigger };
    struct Parameter {
        std::string name;
        Kind kind;
        float number = 0.0f;
        bool flag = false;
        int count = 0;
    };

    Parameter* Find(std::string_view name, Kind kind);
    const Parameter* Find(std::string_view name, Kind kind) const;
    Parameter& Obtain(std::string_view name, Kind kind);

    std::vector<Parameter> _parameters;
};

}  // namespace Platform
