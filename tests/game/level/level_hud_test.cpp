/*
 * Checks three parts of a level's presentation on real scene objects: a bar's fill, the level's
 * name on the HUD, and the actions that run once enough enemies are dead. The bar is built by hand
 * in an empty world, the name comes from a level loaded through a written build list, and the
 * actions come from scene text loaded directly. Each test creates its own world.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/level/fill_bar_ui.hpp"
#include "game/level/level_cleared_actions.hpp"
#include "game/level/level_name_text.hpp"
#include "game/props/breakable_wall.hpp"
#include "platform/fracture/fractured_model.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

using namespace Platform;
using namespace LevelTests;

TEST(FillBarUI, FillsToTheFractionAndAZeroMaximumShowsAFullBar) {
    Testing::TestWorld world;
    auto& image = world.CreateWith<FillImage>("Bar");
    auto& bar = image.gameObject().AddComponent<Game::FillBarUI>();
    bar.fillBarImage = Ref<FillImage>(image);

    struct Case {
        float cur;
        float max;
        float fill;
    };
    // In range the fill is cur / max, so 0.5 of 2 gives 0.25. Outside it is clamped: 6 of 3 gives
    // 1 and -1 of 4 gives 0. With a zero maximum, 0 of 0 is empty and any other value tried, even
    // -1, shows a full bar.
    const std::vector<Case> cases{{0.5f, 2.0f, 0.25f}, {3.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 1.0f},
                                  {0.0f, 5.0f, 0.0f},  {0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 1.0f},
                                  {6.0f, 3.0f, 1.0f},  {-1.0f, 4.0f, 0.0f}};
    for (const Case& c : cases) {
        bar.SetProgress(c.cur, c.max);
        EXPECT_FLOAT_EQ(image.FillAmount(), c.fill) << c.cur << " of " << c.max;
    }
    for (const float amount : {0.0f, 0.1f, 0.6f, 1.0f}) {
        bar.SetProgress01(amount);
        EXPECT_FLOAT_EQ(image.FillAmount(), amount);
    }
    bar.fillBarImage.Reset();
    bar.SetProgress(1.0f, 2.0f);  // without an image: nothing to fill, no failure
}

TEST(LevelHud, ShowsTheLevelsName) {
    LevelWorld level;
    level.WriteLevels({{"Ashen Road", {}}});
    level.Load("Ashen Road");
    const auto* name = FindObjectOfType<Game::LevelNameText>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->levelText->text(), "Ashen Road");
}

TEST(LevelClearedActions, ClearingTheLevelOpensTheShortcuts) {
    LevelWorld level;
    const std::string extra = R"(
      {"template": "BreakableWall", "name": "Gate", "position": [0, 0, 12]},
      {"name": "Banner", "active": false},
      {"name": "Barricade"},
      {"name": "Shortcuts", "components": [{"type": "LevelClearedActions", "delay": 0.5,
        "wallsToBreak": [{"path": "Gate", "component": "BreakableWall"}],
        "objectsToShow": ["Banner"], "objectsToHide": ["Barricade"]}]},
    )";
    // Four enemies at a clear share of 0.5 make two kills the goal. ArenaJson puts the exit after
    // the extra entries, so the last of them needs its trailing comma too.
    level.world.LoadSceneFromText(ArenaJson({4, 0.5f, 0, 30.0f, extra}));
    level.world.Step();
    auto* actions = FindObjectOfType<Game::LevelClearedActions>();
    auto* gate = FindObjectOfType<Game::BreakableWall>();
    ASSERT_TRUE(actions && gate);
    // Reached through the component's reference because the banner is still inactive here.
    GameObject* banner = actions->objectsToShow.front().Get();

    level.Enemies()[0]->TakeDamage(5.0f);
    // A full second is twice the 0.5 delay, so only the missing second kill can be holding the
    // actions back.
    level.world.StepSeconds(1.0);
    EXPECT_FALSE(actions->HasRun());  // one kill of the two needed

    level.Enemies()[1]->TakeDamage(5.0f);
    level.world.StepSeconds(0.25);
    EXPECT_FALSE(actions->HasRun());  // waits its delay
    // 0.25 + 0.5 = 0.75 seconds since the second kill, past the delay of 0.5.
    level.world.StepSeconds(0.5);
    EXPECT_TRUE(actions->HasRun());
    EXPECT_TRUE(gate->fracturedObject->IsExploded());
    EXPECT_FALSE(gate->collider->enabled());
    for (const auto& point : gate->damagePoints) EXPECT_FALSE(point->activeSelf());
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(level.world.world().Find("Barricade"), nullptr);
}

}  // namespace
