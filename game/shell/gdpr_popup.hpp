#pragma once
// The consent popup of the loading scene. It stays hidden in the scene until the boot loader
// shows it (consent not on record); its one button accepts, runs the action the loader stored and
// removes the popup's object.
//
// Contract:
// - `continueButton`'s click is bound when the popup is created (an object that is hidden in the
//   scene is created when it is first shown).
// - `Continue` (the click) runs the stored action, if any, and then removes the popup's object
//   (at the end of that frame). Without a stored action the popup still removes itself.
// - When the popup is created, its optional text labels show the consent texts of the running
//   consent service (`gdprText`, `ageRestrictedText`), broken at spaces into lines that fit the
//   label's width (labels never wrap by themselves); without a service (or its settings) a label
//   keeps the text it was given in the scene.

#include <functional>

#include "platform/core/event.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Platform {
class Button;
class TextLabel;
}  // namespace Platform

namespace Game {

class GDPRPopup : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::Button> continueButton;
    // Optional labels filled with the consent service's texts.
    Platform::Ref<Platform::TextLabel> gdprText;
    Platform::Ref<Platform::TextLabel> ageRestrictedText;

    // Stores the action `Continue` will run (replacing an earlier one; an empty one clears it).
    void SetUpContinueListener(std::function<void()> action);
    bool HasContinueListener() const { return static_cast<bool>(_storedContinueAction); }

    void VisitFields(Platform::FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void Continue();
    void ShowConsentTexts();

    std::function<void()> _storedContinueAction;
    Platform::Ref<Platform::Button> _boundButton;
    Platform::EventToken _clickToken;
};

}  // namespace Game
