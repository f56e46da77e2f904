/*
 * Forwards an active flag from a component to its game object; SetActive goes through Show, so
 * they cannot diverge.
 */
#include "framework/core/component_extensions.hpp"

#include "platform/scene/game_object.hpp"

namespace Fennowcraft {

void Show(Platform::Component& component, bool active) { component.gameObject().SetActive(active); }

void SetActive(Platform::Component& component, bool active) { Show(component, active); }

}  // namespace Fennowcraft
