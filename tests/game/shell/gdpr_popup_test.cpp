/*
 * Tests the consent popup from its button to its texts. Pressing the button runs the stored
 * action, if there is one, and marks the popup for removal at the end of the frame. The button
 * tests use a minimal popup with a single child. The text tests use the real loading scene, to
 * compare the wrapped lines with the consent settings, and a bare world, to see that a label
 * without settings is left alone.
 */
#include "game/shell/gdpr_popup.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/consent/user_consent_settings.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/game/shell/shell_test_rig.hpp"

namespace {

using Game::GDPRPopup;

// A popup object with its button as a child, shown.
constexpr const char* POPUP_SCENE = R"({"objects": [
  {"name": "Popup",
   "components": [{"type": "GDPRPopup", "continueButton": "Popup/Continue"}],
   "children": [{"name": "Continue", "components": [{"type": "Button", "label": "OK"}]}]}
]})";

class GDPRPopupTest : public ShellTest::BootFixture {
protected:
    GDPRPopup& LoadPopup() {
        // A test may call this twice: each call starts a run and loads the scene anew, so use only
        // the reference from the latest call.
        StartRun();
        world().LoadSceneFromText(POPUP_SCENE);
        GDPRPopup* popup = Popup();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
};

TEST_F(GDPRPopupTest, TheButtonRunsTheStoredActionOnceAndRemovesThePopup) {
    GDPRPopup& popup = LoadPopup();
    Platform::Button& button = *popup.continueButton;
    int runs = 0;
    popup.SetUpContinueListener([&runs] { ++runs; });
    // The popup is removed at the end of the click's frame; until then a second click finds it
    // on its way out and nothing runs again.
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(popup.gameObject().IsDestroyPending());
    // The button itself still takes the click and returns true. It is the popup that holds back,
    // so the count stays at 1.
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(runs, 1);
    world().Step();
    EXPECT_EQ(Popup(), nullptr);

    // A tap on the button is such a click.
    GDPRPopup& tapped = LoadPopup();
    int tappedRuns = 0;
    tapped.SetUpContinueListener([&tappedRuns] { ++tappedRuns; });
    // Unlike Click(), the tap goes through input and has to hit the button's rectangle on the
    // screen.
    world().Tap(tapped.continueButton->ScreenRectangle().center());
    world().Step();
    EXPECT_EQ(tappedRuns, 1);
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(GDPRPopupTest, WithoutAStoredActionTheButtonStillRemovesThePopup) {
    GDPRPopup& popup = LoadPopup();
    // Removal does not depend on an action: a popup nobody has set up can still be closed.
    EXPECT_FALSE(popup.HasContinueListener());
    EXPECT_TRUE(popup.continueButton->Click());
    world().Step();
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(GDPRPopupTest, TheLastStoredActionIsTheOneThatRuns) {
    GDPRPopup& popup = LoadPopup();
    // Both actions append to one string, so running both would give "firstsecond" and not just the
    // last one.
    std::string ran;
    popup.SetUpContinueListener([&ran] { ran += "first"; });
    popup.SetUpContinueListener([&ran] { ran += "second"; });
    popup.continueButton->Click();
    EXPECT_EQ(ran, "second");
}

// The consent texts of the real settings, broken into lines that fit each label.
TEST_F(GDPRPopupTest, TheLoadingScenePopupShowsTheConsentTextsFittedToItsLabels) {
    StartRun();
    LoadLoadingScene();
    world().StepSeconds(1.1);  // the loader shows the popup (no consent on record)
    GDPRPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->gameObject().activeInHierarchy());

    const auto& settings = *Consent().Settings();
    const struct {
        const Platform::TextLabel* label;
        std::string source;
    } cases[] = {{popup->gdprText.Get(), settings.GdprText},
                 {popup->ageRestrictedText.Get(), settings.AgeRestrictedText}};
    for (const auto& c : cases) {
        ASSERT_NE(c.label, nullptr);
        // Characters that fit on one line: label width divided by the width of one character,
        // fraction cut off. A label 310 wide with characters 10.4 wide would hold 29.
        const auto perLine = static_cast<std::size_t>(
            c.label->size.x / (c.label->fontSize * Platform::TextLabel::CHARACTER_ADVANCE));
        std::istringstream lines(c.label->text());
        std::string joined;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), perLine) << line;
            // Wrapping turns a space into a line break, so joining the lines with single spaces
            // must give back the source text. A lost, split or repeated word would show.
            joined += (joined.empty() ? "" : " ") + line;
        }
        std::string flat = c.source;
        // Breaks written in the source itself become spaces as well, so both texts are compared as
        // one flat line.
        for (char& ch : flat) ch = ch == '\n' ? ' ' : ch;
        EXPECT_EQ(joined, flat);
    }
}

TEST(GDPRPopupWrapping, ALabelWithoutAConsentServiceKeepsItsText) {
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(R"({"objects": [
      {"name": "Popup", "active": false,
       "components": [{"type": "GDPRPopup", "gdprText": "Popup/Text"}],
       "children": [{"name": "Text", "components": [{"type": "TextLabel", "text": "as authored"}]}]}
    ]})");
    // The popup is authored inactive, so the search has to include inactive objects. Activating it
    // gives it the chance to fill its label, which it must pass up here.
    GDPRPopup* popup = Platform::FindObjectOfType<GDPRPopup>(true);
    ASSERT_NE(popup, nullptr);
    popup->gameObject().SetActive(true);
    EXPECT_EQ(popup->gdprText->text(), "as authored");
}

}  // namespace
