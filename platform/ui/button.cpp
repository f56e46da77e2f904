/*
 * Turns finger events into clicks. A press records which finger went down, and that finger's lift,
 * if still over the button, goes through Click(), which has the last word on whether the click
 * counts. Finger subscriptions last from OnEnable to OnDisable.
 */
#include "platform/ui/button.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::Button, "Button", Platform::Widget)

namespace Platform {

bool Button::Click() {
    if (!IsShown() || !interactable) return false;
    // Counted before the handlers run, so a handler reading ClickCount() sees its own click
    // included.
    ++_clicks;
    OnClick.Invoke();
    return true;
}

void Button::HandleFingerDown(const Finger& finger) {
    if (_pressedFinger >= 0 || !interactable || !ContainsScreenPoint(finger.screenPosition)) return;
    _pressedFinger = finger.index;
}

void Button::HandleFingerUp(const Finger& finger) {
    if (finger.index != _pressedFinger) return;
    // Released even when the lift lands outside, otherwise no later press would be accepted.
    _pressedFinger = -1;
    if (ContainsScreenPoint(finger.screenPosition)) Click();
}

bool Button::TakesPointerAt(Vector2 screenPosition) const {
    return IsShown() && interactable && ContainsScreenPoint(screenPosition);
}

void Button::OnEnable() {
    Input::AddPointerTarget(*this);
    _downToken = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    _upToken = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void Button::OnDisable() {
    Input::RemovePointerTarget(*this);
    Input::OnFingerDown().Remove(_downToken);
    Input::OnFingerUp().Remove(_upToken);
    _downToken = {};
    _upToken = {};
    // Once unsubscribed, the lift is no longer heard, so the press is dropped here.
    _pressedFinger = -1;
}

void Button::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("label", label);
    visitor.Field("interactable", interactable);
    visitor.Field("modal", modal);
}

}  // namespace Platform
