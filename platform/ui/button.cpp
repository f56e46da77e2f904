#include "platform/ui/button.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Button, "Button", Platform::Widget)

namespace Platform {

bool Button::Click() {
    if (!IsShown() || !interactable) return false;
    ++clicks_;
    OnClick.Invoke();
    return true;
}

void Button::HandleFingerDown(const Finger& finger) {
    if (pressedFinger_ >= 0 || !interactable || !ContainsScreenPoint(finger.screenPosition)) return;
    pressedFinger_ = finger.index;
}

void Button::HandleFingerUp(const Finger& finger) {
    if (finger.index != pressedFinger_) return;
    pressedFinger_ = -1;
    if (ContainsScreenPoint(finger.screenPosition)) Click();
}

bool Button::TakesPointerAt(Vector2 screenPosition) const {
    return IsShown() && interactable && ContainsScreenPoint(screenPosition);
}

void Button::OnEnable() {
    Input::AddPointerTarget(*this);
    downToken_ = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    upToken_ = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void Button::OnDisable() {
    Input::RemovePointerTarget(*this);
    Input::OnFingerDown().Remove(downToken_);
    Input::OnFingerUp().Remove(upToken_);
    downToken_ = {};
    upToken_ = {};
    pressedFinger_ = -1;
}

void Button::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("label", label);
    visitor.Field("interactable", interactable);
    visitor.Field("modal", modal);
}

}  // namespace Platform
