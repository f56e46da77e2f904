#include "game/shell/gdpr_popup.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "framework/consent/user_consent_service.hpp"
#include "framework/core/core.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text_label.hpp"

ZH_REGISTER_TYPE(Game::GDPRPopup, "GDPRPopup")

namespace Game {

using Fennowcraft::UserConsent::ConsentTypes;
using Fennowcraft::UserConsent::UserConsentService;

namespace {

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++count;  // not a UTF-8 continuation byte
    }
    return count;
}

// Labels never wrap by themselves: break the consent text at spaces so that each line fits the
// label's width. A word longer than a line keeps a line of its own.
std::string WrapToLabel(std::string_view text, const Platform::TextLabel& label) {
    const float advance = label.fontSize * Platform::TextLabel::CHARACTER_ADVANCE;
    if (!(advance > 0.0f) || !(label.size.x > advance)) return std::string(text);
    const auto perLine = static_cast<std::size_t>(label.size.x / advance);
    std::string wrapped;
    wrapped.reserve(text.size() + text.size() / perLine + 1);
    std::size_t paragraphStart = 0;
    while (paragraphStart <= text.size()) {
        const std::size_t paragraphEnd = std::min(text.find('\n', paragraphStart), text.size());
        const std::string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
        std::size_t lineLength = 0;
        std::size_t wordStart = 0;
        while (wordStart < paragraph.size()) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
            const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
            const std::size_t length = CharacterCount(word);
            if (!word.empty()) {
                if (lineLength > 0 && lineLength + 1 + length > perLine) {
                    wrapped += '\n';
                    lineLength = 0;
                } else if (lineLength > 0) {
                    wrapped += ' ';
                    ++lineLength;
                }
                wrapped += word;
                lineLength += length;
            }
            wordStart = wordEnd + 1;
        }
        if (paragraphEnd >= text.size()) break;
        wrapped += '\n';
        paragraphStart = paragraphEnd + 1;
    }
    return wrapped;
}

}  // namespace

void GDPRPopup::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("continueButton", continueButton);
    visitor.Field("gdprText", gdprText);
    visitor.Field("ageRestrictedText", ageRestrictedText);
}

void GDPRPopup::SetUpContinueListener(std::function<void()> action) {
    _storedContinueAction = std::move(action);
}

void GDPRPopup::Awake() {
    if (Platform::Button* button = continueButton.Get()) {
        _boundButton = button;
        _clickToken = button->OnClick.Add([this] { Continue(); });
    }
    ShowConsentTexts();
}

void GDPRPopup::OnDestroy() {
    // The button may be another object's and outlive the popup: it must not call back into it.
    if (Platform::Button* button = _boundButton.Get()) button->OnClick.Remove(_clickToken);
    _boundButton.Reset();
    _clickToken = {};
}

void GDPRPopup::Continue() {
    // A second click in the frame of the first (the object is removed at its end) does nothing.
    if (gameObject().IsDestroyPending()) return;
    // Moved out first: the action may store a new one, and must run once only.
    std::function<void()> action = std::move(_storedContinueAction);
    _storedContinueAction = nullptr;
    if (action) action();
    Platform::Destroy(gameObject());
}

void GDPRPopup::ShowConsentTexts() {
    if (!gdprText && !ageRestrictedText) return;
    if (!Fennowcraft::Core::Instance()) return;
    UserConsentService* consent = Fennowcraft::Core::GetService<UserConsentService>();
    if (consent == nullptr || !consent->Settings()) return;
    if (Platform::TextLabel* label = gdprText.Get()) {
        label->SetText(WrapToLabel(consent->GetConsentText(ConsentTypes::GDPR), *label));
    }
    if (Platform::TextLabel* label = ageRestrictedText.Get()) {
        label->SetText(WrapToLabel(consent->GetConsentText(ConsentTypes::AgeRestricted), *label));
    }
}

}  // namespace Game
