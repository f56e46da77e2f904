#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Slider, "Slider", Platform::Widget)

namespace Platform {

float Slider::Normalize(float value) const {
    const float high = maxValue_;
    const float low = std::min(minValue_, high);
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    if (wholeNumbers_) {
        value = std::round(value);
        // Rounding may step past an end that is not whole itself: stay inside.
        if (value > high) value = std::floor(high);
        if (value < low) value = std::ceil(low);
    }
    return value;
}

void Slider::Apply(float wanted, float before) {
    value_ = Normalize(wanted);
    if (value_ != before) OnValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Apply(value, Value()); }

void Slider::SetMinValue(float minValue) {
    const float before = Value();
    minValue_ = minValue;
    Apply(value_, before);
}

void Slider::SetMaxValue(float maxValue) {
    const float before = Value();
    maxValue_ = maxValue;
    Apply(value_, before);
}

void Slider::SetWholeNumbers(bool wholeNumbers) {
    const float before = Value();
    wholeNumbers_ = wholeNumbers;
    Apply(value_, before);
}

float Slider::NormalizedValue() const {
    const float low = std::min(minValue_, maxValue_);
    const float range = maxValue_ - low;
    return range > 0.0f ? (Value() - low) / range : 0.0f;
}

void Slider::SetNormalizedValue(float fraction) {
    const float low = std::min(minValue_, maxValue_);
    if (std::isnan(fraction)) fraction = 0.0f;
    SetValue(low + (maxValue_ - low) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::DragTo(Vector2 screenPosition) {
    const ScreenRect rect = ScreenRectangle();
    const float width = rect.size().x;
    SetNormalizedValue(width > 0.0f ? (screenPosition.x - rect.min.x) / width : 0.0f);
}

void Slider::HandleFingerDown(const Finger& finger) {
    if (dragFinger_ >= 0 || !interactable || !ContainsScreenPoint(finger.screenPosition)) return;
    dragFinger_ = finger.index;
    DragTo(finger.screenPosition);
}

void Slider::HandleFingerUp(const Finger& finger) {
    if (finger.index != dragFinger_) return;
    DragTo(finger.screenPosition);
    dragFinger_ = -1;
}

void Slider::Update() {
    if (dragFinger_ < 0) return;
    for (const Finger& finger : Input::fingers()) {
        if (finger.index == dragFinger_) {
            DragTo(finger.screenPosition);
            return;
        }
    }
}

void Slider::Awake() { value_ = Normalize(value_); }

bool Slider::TakesPointerAt(Vector2 screenPosition) const {
    return IsShown() && interactable && ContainsScreenPoint(screenPosition);
}

void Slider::OnEnable() {
    Input::AddPointerTarget(*this);
    downToken_ = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    upToken_ = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void Slider::OnDisable() {
    Input::RemovePointerTarget(*this);
    Input::OnFingerDown().Remove(downToken_);
    Input::OnFingerUp().Remove(upToken_);
    downToken_ = {};
    upToken_ = {};
    dragFinger_ = -1;
}

void Slider::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("interactable", interactable);
    visitor.Field("minValue", minValue_);
    visitor.Field("maxValue", maxValue_);
    visitor.Field("wholeNumbers", wholeNumbers_);
    visitor.Field("value", value_);
}

}  // namespace Platform
