#pragma once
// A push button: raises `OnClick` when it is clicked.
//
// Contract:
// - A click is a finger (or the mouse) that goes down on the button and is lifted on it while
//   the button is shown and `interactable`; `Click()` does the same for bots and tests.
// - Handlers run synchronously, in the order they were added, inside the frame's input step
//   (finger clicks) or inside `Click()`.
// - A hidden or non-interactable button ignores fingers and `Click()`.
// - A finger that goes down on a shown, interactable button is the UI's (`Finger::onUi`): the
//   game does not take its lift as an action.
// - `modal` (default true): while the button shows, its screen (the button's parent) is modal,
//   and the window dims what lies behind it; a button that sits on the play screen (the HUD's
//   pause button) clears it.
//
//   {"type": "Button", "label": "Next level", "anchor": [0.5, 0.3], "size": [420, 120]}

#include <string>

#include "platform/core/event.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

class Button : public Widget, public PointerTarget {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::string label;
    bool interactable = true;
    bool modal = true;

    Event<> OnClick;

    // Clicks the button; returns false (and raises nothing) when it is hidden or not interactable.
    bool Click();
    // Clicks that raised `OnClick` since creation.
    int ClickCount() const { return _clicks; }

    bool TakesPointerAt(Vector2 screenPosition) const override;

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void HandleFingerDown(const Finger& finger);
    void HandleFingerUp(const Finger& finger);

    int _pressedFinger = -1;
    int _clicks = 0;
    EventToken _downToken;
    EventToken _upToken;
};

}  // namespace Platform
