/*
 * Exercises the debug panel's logic without drawing anything. A provider function hands the panel
 * a list of options; the panel runs commands, sets choices by index, and keeps the last message or
 * error as text. It holds on to the current choice values between refreshes, so the tests change
 * the game's state behind its back to see when it reads again. Exceptions from a provider or an
 * option must end in the panel and not reach the caller.
 */
#include "platform/window/debug_panel.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {
namespace {

// A stand-in for the game's options: two commands (one failing) and a choice.
struct Options {
    int nextLevels = 0;
    int ability = 1;
    // Counts the calls to List, which shows when the panel asks for its options.
    int lists = 0;

    std::vector<DebugOption> List() {
        ++lists;
        std::vector<DebugOption> options(3);
        options[0].name = "NextLevel";
        // The callbacks point back to this object, so it must outlive the panel that holds them.
        // The tests declare it first for that reason.
        options[0].run = [this] { ++nextLevels; };
        options[1].name = "SpawnZombie";
        options[1].run = [] { throw std::runtime_error("no level controller in this scene"); };
        options[2].name = "Ability1";
        options[2].category = "Abilities";
        options[2].kind = DebugOption::Kind::Choice;
        options[2].choices = {"None", "Bite", "Dash"};
        options[2].get = [this] { return ability; };
        options[2].set = [this](int index) { ability = index; };
        return options;
    }
};

TEST(DebugPanel, ListsOnOpeningRunsCommandsAndPicksChoices) {
    Options game;
    DebugPanel panel([&] { return game.List(); });
    EXPECT_EQ(game.lists, 0) << "nothing is asked before the panel is used";
    panel.Toggle();
    EXPECT_TRUE(panel.open());
    EXPECT_EQ(game.lists, 1);
    ASSERT_EQ(panel.Options().size(), 3U);
    EXPECT_EQ(panel.Current("Ability1"), 1);

    EXPECT_TRUE(panel.Run("NextLevel"));
    EXPECT_EQ(game.nextLevels, 1);
    // Choosing index 2 calls the setter and also updates the value the panel remembers, so Current
    // reports 2 without a refresh.
    EXPECT_TRUE(panel.Choose("Ability1", 2));
    EXPECT_EQ(game.ability, 2);
    EXPECT_EQ(panel.Current("Ability1"), 2);
    EXPECT_EQ(panel.lastMessage(), "Ability1 = Dash");

    game.ability = 0;  // changed elsewhere: seen on the next refresh, not per frame
    EXPECT_EQ(panel.Current("Ability1"), 2);
    panel.Refresh();
    EXPECT_EQ(panel.Current("Ability1"), 0);
    panel.Toggle();
    EXPECT_FALSE(panel.open());
}

TEST(DebugPanel, FailuresAreShownNotThrown) {
    Options game;
    DebugPanel panel([&] { return game.List(); });
    // The panel was never opened here, so running a command by name has to fetch the list by
    // itself.
    EXPECT_FALSE(panel.Run("SpawnZombie"));
    EXPECT_EQ(panel.lastError(), "SpawnZombie: no level controller in this scene");
    EXPECT_FALSE(panel.Run("NoSuchThing"));
    EXPECT_EQ(panel.lastError(), "no debug command \"NoSuchThing\"");
    EXPECT_FALSE(panel.Run("Ability1")) << "a choice is not a command";
    // There are three choices, so index 7 is refused before the setter is called; the ability is
    // still 1 at the end.
    EXPECT_FALSE(panel.Choose("Ability1", 7));
    EXPECT_EQ(panel.lastError(), "Ability1: no entry 7");
    EXPECT_FALSE(panel.Choose("NextLevel", 0));
    EXPECT_EQ(game.ability, 1);

    // A provider that throws leaves an empty list and an error text, and opening the panel goes
    // on.
    DebugPanel broken([]() -> std::vector<DebugOption> { throw std::runtime_error("registry unavailable"); });
    broken.SetOpen(true);
    EXPECT_TRUE(broken.Options().empty());
    EXPECT_EQ(broken.lastError(), "cannot list the debug options: registry unavailable");

    DebugOption throwingRead;
    throwingRead.name = "Ability2";
    throwingRead.kind = DebugOption::Kind::Choice;
    throwingRead.choices = {"None"};
    throwingRead.get = []() -> int { throw std::runtime_error("no player"); };
    DebugPanel reading([&] { return std::vector<DebugOption>{throwingRead}; });
    // -1 stands for a value that could not be read, since 0 is a real choice.
    EXPECT_EQ(reading.Current("Ability2"), -1);
}

TEST(DebugPanel, APanelWithoutAProviderUsesTheRegisteredDefault) {
    Options game;
    SetDefaultDebugOptionsProvider([&] { return game.List(); });
    DebugPanel panel;
    EXPECT_EQ(panel.Options().size(), 3U);
    // The default is shared by the process and its lambda refers to the local game object, so it
    // has to be cleared before the test ends.
    SetDefaultDebugOptionsProvider({});
    DebugPanel empty;
    EXPECT_TRUE(empty.Options().empty());
    // Having no provider at all is a normal state, not an error.
    EXPECT_TRUE(empty.lastError().empty());
}

}  // namespace
}  // namespace Platform
