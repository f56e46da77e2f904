#pragma once
// Showing and hiding a component's scene object.

#include "platform/scene/component.hpp"

namespace Fennowcraft {

// Sets the active flag of the component's object.
void Show(Platform::Component& component, bool active);
// The same as Show.
void SetActive(Platform::Component& component, bool active);

}  // namespace Fennowcraft
