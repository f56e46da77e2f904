/*
 * Holds a value that setters, drags and loaded data all pass through Normalize(). Setters and
 * drags end in Apply(), which stores the result and raises the event on a change. A drag starts on
 * finger down, is followed in Update() and ends on the lift, each step mapping the finger's x to a
 * fraction of the range.
 */
#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Slider, "Slider", Platform::Widget)

namespace Platform {

float Slider::Normalize(float value) const {
    const float high = _maxValue;
    const float low = std::min(_minValue, high);
    // Must come before the clamp, which would let NaN through.
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    if (_wholeNumbers) {
        // In the range 0.4 to 2.6, the value 2.6 rounds to 3 and is brought down to 2, while 0.4
        // rounds to 0 and is brought up to 1.
        value = std::round(value);
        // Rounding may step past an end that is not whole itself: stay inside.
        if (value > high) value = std::floor(high);
        if (value < low) value = std::ceil(low);
    }
    return value;
}

// Callers read `before` ahead of changing any setting, because Value() normalizes against the
// current range. With value 5 in 0 to 10, SetMaxValue(3) passes 5 as `before`, stores 3 and raises
// the event. The old 5 is overwritten, so widening the range again doesn't bring it back.
void Slider::Apply(float wanted, float before) {
    _value = Normalize(wanted);
    if (_value != before) OnValueChanged.Invoke(_value);
}

void Slider::SetValue(float value) { Apply(value, Value()); }

void Slider::SetMinValue(float minValue) {
    const float before = Value();
    _minValue = minValue;
    Apply(_value, before);
}

void Slider::SetMaxValue(float maxValue) {
    const float before = Value();
    _maxValue = maxValue;
    Apply(_value, before);
}

void Slider::SetWholeNumbers(bool wholeNumbers) {
    const float before = Value();
    _wholeNumbers = wholeNumbers;
    Apply(_value, before);
}

float Slider::NormalizedValue() const {
    const float low = std::min(_minValue, _maxValue);
    const float range = _maxValue - low;
    return range > 0.0f ? (Value() - low) / range : 0.0f;
}

void Slider::SetNormalizedValue(float fraction) {
    const float low = std::min(_minValue, _maxValue);
    if (std::isnan(fraction)) fraction = 0.0f;
    // With whole numbers from 0 to 5, a fraction of 0.5 gives 2.5, which is stored as 3.
    SetValue(low + (_maxValue - low) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::DragTo(Vector2 screenPosition) {
    const ScreenRect rect = ScreenRectangle();
    const float width = rect.size().x;
    SetNormalizedValue(width > 0.0f ? (screenPosition.x - rect.min.x) / width : 0.0f);
}

void Slider::HandleFingerDown(const Finger& finger) {
    if (_dragFinger >= 0 || !interactable || !ContainsScreenPoint(finger.screenPosition)) return;
    _dragFinger = finger.index;
    DragTo(finger.screenPosition);
}

void Slider::HandleFingerUp(const Finger& finger) {
    if (finger.index != _dragFinger) return;
    // Applied before the release so that movement since the last Update() still counts.
    DragTo(finger.screenPosition);
    _dragFinger = -1;
}

void Slider::Update() {
    if (_dragFinger < 0) return;
    for (const Finger& finger : Input::fingers()) {
        if (finger.index == _dragFinger) {
            DragTo(finger.screenPosition);
            return;
        }
    }
}

// Stores directly instead of through Apply(), so correcting a loaded value raises no event.
void Slider::Awake() { _value = Normalize(_value); }

bool Slider::TakesPointerAt(Vector2 screenPosition) const {
    return IsShown() && interactable && ContainsScreenPoint(screenPosition);
}

void Slider::OnEnable() {
    Input::AddPointerTarget(*this);
    _downToken = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    _upToken = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void Slider::OnDisable() {
    Input::RemovePointerTarget(*this);
    Input::OnFingerDown().Remove(_downToken);
    Input::OnFingerUp().Remove(_upToken);
    _downToken = {};
    _upToken = {};
    // Ends the drag, since the lift can't be heard any more; the value stays where it was.
    _dragFinger = -1;
}

void Slider::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("interactable", interactable);
    visitor.Field("minValue", _minValue);
    visitor.Field("maxValue", _maxValue);
    visitor.Field("wholeNumbers", _wholeNumbers);
    visitor.Field("value", _value);
}

}  // namespace Platform
