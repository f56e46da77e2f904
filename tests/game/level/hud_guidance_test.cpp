/*
 * Checks what the HUD tells the player as a level goes on: the control hint, the notice and arrow
 * that lead to the exit of a cleared level, and the health, rage and ability displays. Each test
 * writes small arena levels, loads one by name, changes something in the world and steps it before
 * reading the HUD again.
 */
#include "game/level/hud_guidance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/level/exit.hpp"
#include "platform/input/input.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

using namespace Platform;
using namespace LevelTests;
using Game::HudGuidance;

// The trailing comma lets this object stand in front of others in a JSON list.
const std::string CAMERA =
    R"({"name": "Camera", "components": [{"type": "FollowCamera", "target": "CameraTarget"}]},
)";

// Looks the HUD up on each call, so a test that has loaded another level gets that level's. The
// result is dereferenced unchecked: load a level first.
HudGuidance& Guidance() { return *FindObjectOfType<HudGuidance>(); }

TEST(HudGuidance, TheFirstLevelsHintStaysUntilThePlayerHasSteeredAndStruck) {
    LevelWorld level;
    level.WriteLevels({{"Alpha", Arena(3)}, {"Beta", Arena(3)}});
    level.Load("Alpha");
    const TextLabel& hint = *Guidance().hintText;
    EXPECT_TRUE(hint.IsShown());
    EXPECT_EQ(hint.text(), "Drag to move \u00b7 Lift your finger to strike");

    level.world.Tap({540.0f, 900.0f});
    level.world.StepSeconds(2.0);  // the strike's abilities run their course
    EXPECT_TRUE(hint.IsShown()) << "struck, but not moved yet";

    // A drag of 300 pixels, held for ten steps so that the leader is really steered before the
    // finger lifts.
    Input::InjectFingerDown(0, {540.0f, 600.0f});
    level.world.Step();
    Input::InjectFingerMove(0, {540.0f, 900.0f});
    level.world.Step(10);
    Input::InjectFingerUp(0, {540.0f, 900.0f});
    level.world.Step(2);
    EXPECT_FALSE(hint.IsShown());

    level.Load("Beta");
    EXPECT_FALSE(Guidance().hintText->IsShown()) << "only the first level teaches";
}

TEST(HudGuidance, OnceClearedTheHudSaysSoAndAnArrowPointsToTheExitWhileItIsOffScreen) {
    LevelWorld level;
    // Two enemies at a fraction of 0.5 need one kill, so the single death below clears the level.
    // The exit lies 60 units ahead, out of view.
    level.WriteLevels({{"Alpha", Arena(2, 0.5f, 0, 60.0f, CAMERA)}});
    level.Load("Alpha");
    level.world.Step();
    const TextLabel& cleared = *Guidance().clearedText;
    const ScreenArrow& arrow = *Guidance().exitArrow;
    EXPECT_FALSE(cleared.IsShown());
    EXPECT_FALSE(arrow.IsShown()) << "no pointer before the level is cleared";

    level.Enemies()[0]->TakeDamage(5.0f);
    level.world.Step();
    ASSERT_TRUE(level.Controller().IsCleared());
    EXPECT_TRUE(cleared.IsShown());
    EXPECT_EQ(cleared.text(), "Level cleared, find the exit");
    // Far ahead (+z is up the screen): the arrow points up from the top edge.
    ASSERT_TRUE(arrow.IsShown());
    EXPECT_NEAR(arrow.angle, 90.0f, 5.0f);
    const ScreenRect rect = arrow.ScreenRectangle();
    const Vector2 screen = Input::screenSize();
    // Screen y grows upwards, so the top edge is at screen.y and the margin is taken off it.
    EXPECT_NEAR(rect.center().y, screen.y - Guidance().topMargin, 1.0f)
        << "at the top, clear of the HUD's band";
    EXPECT_NEAR(rect.center().x, screen.x * 0.5f, 40.0f);

    // Off to the left: the arrow moves to the left edge and points left.
    GameObject& exit = FindObjectOfType<Game::Exit>()->gameObject();
    exit.transform().SetPosition({-60.0f, 0.0f, 0.0f});
    level.world.Step();
    // Straight left can come out as 180 or as -180 degrees, hence the absolute value.
    EXPECT_NEAR(std::abs(arrow.angle), 180.0f, 5.0f);
    EXPECT_NEAR(arrow.ScreenRectangle().center().x, Guidance().edgeMargin, 1.0f);

    // In view: no arrow, the exit speaks for itself.
    exit.transform().SetPosition({3.0f, 0.0f, 6.0f});
    level.world.Step();
    EXPECT_FALSE(arrow.IsShown());
    EXPECT_TRUE(cleared.IsShown());

    // Puts the exit out of view again first, so that it is the win that hides the arrow and not an
    // exit in sight.
    exit.transform().SetPosition({0.0f, 0.0f, 60.0f});
    level.Controller().WinLevel();
    level.world.Step();
    EXPECT_FALSE(cleared.IsShown()) << "the win screen takes over";
    EXPECT_FALSE(arrow.IsShown());
}

TEST(HudGuidance, TheHudShowsThePlayersHealthAndNamesTheBars) {
    LevelWorld level;
    level.WriteLevels({{"Alpha", Arena(3)}});
    level.Load("Alpha");
    Game::PlayerCharacter& player = level.Player();
    player.maxHealth = 10.0f;
    player.OverrideHealth(3.5f);
    level.world.Step();
    HudGuidance& guidance = Guidance();
    // The text shows whole numbers, 4 for 3.5, while the bar keeps the exact share, 3.5 / 10 =
    // 0.35.
    EXPECT_EQ(guidance.healthText->text(), "4/10");
    EXPECT_FLOAT_EQ(guidance.healthBar->FillAmount(), 0.35f);
    EXPECT_EQ(guidance.rageLabel->text(), "Rage");
    // Slot 0 feeds the first label and slot 1 the second; a slot set to None shows a dash.
    player.SetAbilityType(0, Game::PlayerCharacter::AbilityType::Punch);
    player.SetAbilityType(1, Game::PlayerCharacter::AbilityType::None);
    level.world.Step();
    EXPECT_EQ(guidance.ability1Label->text(), "Punch");
    EXPECT_EQ(guidance.ability2Label->text(), "-");
}

}  // namespace
