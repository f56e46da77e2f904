#pragma once
// An invisible widget that takes every finger going down inside its rectangle while it is shown
// (`Finger::onUi`), so that what lies behind it (the game's joystick and actions) gets none of
// them. A modal screen carries one the size of the screen; its buttons still work, since they
// hear every finger themselves.
//
//   {"type": "PointerBlocker", "anchor": [0.5, 0.5], "size": [4000, 4000]}

#include "platform/input/input.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

class PointerBlocker : public Widget, public PointerTarget {
public:
    bool TakesPointerAt(Vector2 screenPosition) const override {
        return IsShown() && ContainsScreenPoint(screenPosition);
    }

    void OnEnable() override { Input::AddPointerTarget(*this); }
    void OnDisable() override { Input::RemovePointerTarget(*this); }
};

}  // namespace Platform
