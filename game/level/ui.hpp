#pragma once
// The level's on-screen display: the kill text, the win and loss screens with their buttons,
// and on the win screen the consume slider with a live preview of the health the player will
// carry into the next level. The level controller binds the buttons, writes the kill text,
// shows the screens and sets the slider's maximum.
//
// Every frame while the win screen is shown: `sliderValue` reads the slider's value truncated
// to a whole number, and `healthText` reads "Health: <preview>/<maxHealth>", where the preview is
// min(current health + slider value × the zombies' consume bonus, maxHealth), both numbers in
// general notation without trailing zeros ("Health: 7.5/10"). For a whole slider value that is
// the health the next level starts with. A steady frame allocates nothing.

#include <string>

#include "game/actors/player_character.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text_label.hpp"

namespace Game {

class UI : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::GameObject> winScreen;
    Platform::Ref<Platform::GameObject> lossScreen;
    Platform::Ref<Platform::Button> winButton;
    Platform::Ref<Platform::Button> lossButton;
    Platform::Ref<Platform::TextLabel> killText;
    Platform::Ref<Platform::Slider> consumeSlider;
    Platform::Ref<Platform::TextLabel> sliderValue;
    Platform::Ref<Platform::TextLabel> healthText;

    PlayerCharacter* Player() const { return _playerCharacter.Get(); }

    void Start() override;
    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Ref<PlayerCharacter> _playerCharacter;
    std::string _scratch;
};

}  // namespace Game
