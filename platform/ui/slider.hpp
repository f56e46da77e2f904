#pragma once
// A horizontal slider: a value between a minimum and a maximum, optionally whole numbers only.
//
// Contract:
// - `Value()` always lies in [min, max] (with min > max, max is used as both ends) and, with
//   `wholeNumbers`, is a whole number (the nearest one, halves away from zero). Values read from
//   data files and changes of the range are brought into line the same way.
// - `SetValue`, `SetMinValue`, `SetMaxValue` and `SetWholeNumbers` raise `OnValueChanged` with
//   the new value when the value they leave differs from the one before. NaN is taken as the
//   minimum.
// - A finger that goes down on the shown, interactable slider drags it: the value follows the
//   finger's x position across the slider's width until the finger is lifted.
//
//   {"type": "Slider", "minValue": 0, "maxValue": 5, "wholeNumbers": true, "value": 0}

#include "platform/core/event.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

class Slider : public Widget, public PointerTarget {
public:
    // --- Settings ------------------------------------------------------------------------------
    bool interactable = true;

    float Value() const { return Normalize(_value); }
    void SetValue(float value);
    float minValue() const { return _minValue; }
    void SetMinValue(float minValue);
    float maxValue() const { return _maxValue; }
    void SetMaxValue(float maxValue);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool wholeNumbers);
    // Where the value lies in the range, in [0, 1] (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    Event<float> OnValueChanged;

    // True while a finger drags the slider.
    bool IsDragged() const { return _dragFinger >= 0; }

    // A finger going down on the shown, interactable slider is the UI's (`Finger::onUi`).
    bool TakesPointerAt(Vector2 screenPosition) const override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    float Normalize(float value) const;
    void Apply(float wanted, float before);
    void DragTo(Vector2 screenPosition);
    void HandleFingerDown(const Finger& finger);
    void HandleFingerUp(const Finger& finger);

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;

    int _dragFinger = -1;
    EventToken _downToken;
    EventToken _upToken;
};

}  // namespace Platform
