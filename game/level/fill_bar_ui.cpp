/*
 * Turns a value, or a value and its maximum, into the fill of an optional image.
 */
#include "game/level/fill_bar_ui.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::FillBarUI, "FillBarUI")

namespace Game {

using namespace Platform;

void FillBarUI::SetProgress01(float amount) {
    if (FillImage* image = fillBarImage.Get()) image->SetFillAmount(amount);
}

void FillBarUI::SetProgress(float cur, float max) {
    // 3 of 4 gives 0.75; 3 of 0 divides 3 by itself and gives 1.
    const float divisor = max == 0.0f ? cur : max;
    // 0 of 0 would be NaN: an empty bar.
    SetProgress01(divisor == 0.0f ? 0.0f : cur / divisor);
}

void FillBarUI::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("fillBarImage", fillBarImage);
}

}  // namespace Game
