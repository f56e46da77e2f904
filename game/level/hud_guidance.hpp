#pragma once
// What the HUD tells a player beyond the kill count: how to play, where to go, and what the
// bars mean.
//
// Contract, every frame of a level:
// - The hint (`hintText`, reading `hint`) shows on the first level (build index 1) until the
//   player has both steered and lifted a finger off the UI (a strike); then it goes for that
//   level.
// - Once the level is cleared, and while the player still plays (not won, not lost),
//   `clearedText` reads `clearedMessage`, and `exitArrow` points toward the exit whenever the
//   exit lies off screen, placed where the way from the play area's centre toward the exit
//   leaves the play area (the screen less `edgeMargin` at the sides, `topMargin` and
//   `bottomMargin`, which keep it clear of the HUD's bands); on screen, or with no exit or
//   camera, the arrow hides.
// - `healthBar` fills to the player's health over its maximum and `healthText` reads
//   "<current>/<max>", whole numbers rounded up (a leader at 0.4 still reads 1: alive).
// - `ability1Label` and `ability2Label` name the equipped abilities under their cooldown bars
//   ("Bite", ... or "-" for an empty slot); `rageLabel` reads "Rage", or "Berserk!" while it lasts.
// Every reference is optional. A steady frame allocates nothing.

#include <string>

#include "game/actors/player_character.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/ui/fill_image.hpp"
#include "platform/ui/screen_arrow.hpp"
#include "platform/ui/text_label.hpp"

namespace Game {

class HudGuidance : public Platform::Component {
public:
    static constexpr std::string_view DEFAULT_HINT = "Drag to move \u00b7 Lift your finger to strike";
    static constexpr std::string_view DEFAULT_CLEARED = "Level cleared, find the exit";

    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::TextLabel> hintText;
    std::string hint{DEFAULT_HINT};
    Platform::Ref<Platform::TextLabel> clearedText;
    std::string clearedMessage{DEFAULT_CLEARED};
    Platform::Ref<Platform::ScreenArrow> exitArrow;
    // Screen units.
    float edgeMargin = 90.0f;
    float topMargin = 460.0f;
    float bottomMargin = 260.0f;
    Platform::Ref<Platform::FillImage> healthBar;
    Platform::Ref<Platform::TextLabel> healthText;
    Platform::Ref<Platform::TextLabel> rageLabel;
    Platform::Ref<Platform::TextLabel> ability1Label;
    Platform::Ref<Platform::TextLabel> ability2Label;

    bool HintDone() const { return _steered && _struck; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void UpdateHint();
    void UpdateExitPointer(bool playing);
    void UpdateBars();

    Platform::Ref<PlayerCharacter> _player;
    bool _firstLevel = false;
    bool _steered = false;
    bool _struck = false;
    Platform::EventToken _fingerUp;
    std::string _scratch;
};

}  // namespace Game
