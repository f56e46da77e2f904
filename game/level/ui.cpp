/*
 * Refreshes the win screen's two labels from the consume slider and the player's health. Start
 * finds the player once, and Update does its work while the win screen is active. The other
 * widgets are just references held for outside callers.
 */
#include "game/level/ui.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/actors/zombie.hpp"
#include "platform/format/format.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::UI, "UI")

namespace Game {

using namespace Platform;

// The one lookup: if no player is found now, the health preview stays untouched.
void UI::Start() { _playerCharacter = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>()); }

void UI::Update() {
    const GameObject* screen = winScreen.Get();
    if (screen == nullptr || !screen->activeInHierarchy()) return;
    const Slider* slider = consumeSlider.Get();
    // A missing slider counts as 0, so the preview then shows the current health.
    const float value = slider != nullptr ? slider->Value() : 0.0f;

    if (TextLabel* label = sliderValue.Get()) {
        char digits[32];
        const auto whole = static_cast<long long>(std::trunc(value));
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, whole);
        // to_chars writes no terminating zero, so the view's length comes from `end`. 32
        // characters hold any 64-bit whole number with its sign.
        label->SetText(error == std::errc() ? std::string_view(digits, static_cast<std::size_t>(end - digits))
                                            : std::string_view());
    }

    TextLabel* label = healthText.Get();
    const PlayerCharacter* player = _playerCharacter.Get();
    if (label == nullptr || player == nullptr) return;
    const float maxHealth = player->MaxHealth();
    // Uses the untruncated value: with health 5, slider 2.6 and a bonus of 1, the slider label
    // reads 2 but the preview is 7.6, or 7 if that is the maximum.
    const float preview = std::min(player->CurrentHealth() + value * Zombie::consumeHealthBonus, maxHealth);
    _scratch.clear();
    const FormatArg args[] = {preview, maxHealth};
    FormatTo(_scratch, Culture::Current(), "Health: {0}/{1}", args);
    label->SetText(_scratch);
}

void UI::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("winScreen", winScreen);
    visitor.Field("lossScreen", lossScreen);
    visitor.Field("winButton", winButton);
    visitor.Field("lossButton", lossButton);
    visitor.Field("killText", killText);
    visitor.Field("consumeSlider", consumeSlider);
    visitor.Field("sliderValue", sliderValue);
    visitor.Field("healthText", healthText);
}

}  // namespace Game
