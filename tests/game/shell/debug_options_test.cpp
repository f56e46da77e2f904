/*
 * Drives the debug options as a console would: it looks up static operations by name, invokes them
 * and checks the effect on the player, the level controller and the scene. A setting has one
 * operation to read and one to write, while a command has a single one to run. Commands that
 * change the scene only request it, so the tests step the world before they look at the new one. A
 * last test loads the pin component from scene text and checks which of its fields data can set.
 */
#include "game/shell/debug_options.hpp"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "framework/utilities/reflection_utilities.hpp"
#include "game/actors/game_data.hpp"
#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/level/level_controller.hpp"
#include "game/shell/debug_options_pin.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Fennowcraft::ReflectionUtilities;
using Game::DebugOptions;
using Game::PlayerCharacter;
using AbilityType = Game::Player::Abilities::AbilityType;

// A console's view: the operation found by name through the reflection helpers.
const Fennowcraft::StaticMethod& Option(std::string_view name) {
    const Fennowcraft::StaticMethod* method = ReflectionUtilities::GetStaticMethodFromDebugOptions(name);
    // Throwing makes a misspelt or removed name fail the test with that name in the message,
    // instead of dereferencing null.
    if (method == nullptr) throw std::runtime_error("no debug option operation " + std::string(name));
    return *method;
}

// The cast throws if the operation returns anything but an AbilityType, so a read checks the type
// of the value as well.
AbilityType Read(std::string_view name) { return std::any_cast<AbilityType>(Option(name).Invoke()); }

class DebugOptionsTest : public ::testing::Test {
protected:
    // NextLevel writes static state, which would otherwise reach the next test. The world is a
    // member, so it is built before this reset and destroyed only after the one in the destructor.
    DebugOptionsTest() { Game::LevelController::ResetCarriedState(); }
    ~DebugOptionsTest() override { Game::LevelController::ResetCarriedState(); }

    // The first level of the build, started.
    PlayerCharacter& StartFirstLevel() {
        _world.LoadScene(Platform::SceneManager::GetSceneNameByBuildIndex(1));
        // The level gets one frame to start before the player is looked up and handed to the test.
        _world.Step();
        PlayerCharacter* player = Platform::FindObjectOfType<PlayerCharacter>();
        // EXPECT is used because the ASSERT macros only work in functions that return void.
        EXPECT_NE(player, nullptr);
        return *player;
    }

    Platform::Testing::TestWorld _world;
};

TEST_F(DebugOptionsTest, EveryOptionIsFoundByItsOperationNames) {
    for (const DebugOptions::Option& option : DebugOptions::Options()) {
        SCOPED_TRACE(std::string(option.name));
        ASSERT_NE(ReflectionUtilities::GetStaticMethodFromDebugOptions(option.invoke), nullptr);
        // For a setting, invoke reads and assign writes, taking exactly one parameter of the
        // ability type. A command holds no value, so its category and its assign name must be
        // empty.
        if (option.kind == DebugOptions::Kind::Setting) {
            EXPECT_EQ(option.category, "Abilities");
            const Fennowcraft::StaticMethod* assign =
                ReflectionUtilities::GetStaticMethodFromDebugOptions(option.assign);
            ASSERT_NE(assign, nullptr);
            ASSERT_EQ(assign->ParameterTypes().size(), 1U);
            EXPECT_EQ(assign->ParameterTypes()[0], std::type_index(typeid(AbilityType)));
        } else {
            EXPECT_TRUE(option.category.empty());
            EXPECT_TRUE(option.assign.empty());
        }
    }
    const std::vector<std::string_view> names{"NextLevel", "RestartLevel", "SpawnZombie", "Ability1",
                                              "Ability2"};
    // The size is asserted first because the loop indexes Options() by the positions in names. The
    // order counts too: moving an entry fails the test.
    ASSERT_EQ(DebugOptions::Options().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(DebugOptions::Options()[i].name, names[i]);
}

TEST_F(DebugOptionsTest, AbilitySlotsReadAndWriteThePlayerAndTheSharedSettings) {
    PlayerCharacter& player = StartFirstLevel();
    const struct {
        const char* read;
        const char* write;
        // Slots are counted from 0 in the player but from 1 in the option names, so Ability1 is
        // index 0.
        int index;
    } slots[] = {{"Ability1", "SetAbility1", 0}, {"Ability2", "SetAbility2", 1}};
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.read);
        EXPECT_EQ(Read(slot.read), player.GetAbilityType(slot.index));
        for (const AbilityType type : {AbilityType::Punch, AbilityType::Grapple, AbilityType::None}) {
            // One write must show in three places: the player's slot, the option's own read, and
            // the data object the player refers to. A write that reached the player alone would be
            // lost at the next level.
            Option(slot.write).Call(type);
            EXPECT_EQ(player.GetAbilityType(slot.index), type);
            EXPECT_EQ(Read(slot.read), type);
            ASSERT_TRUE(player.data);
            EXPECT_EQ(player.data->Abilities[static_cast<std::size_t>(slot.index)], type);
        }
    }
    // An emptied slot stays empty in the next level: the shared settings carry it.
    Option("SetAbility1").Call(AbilityType::None);
    // The loop above left both slots at None. A filled second slot shows that values are carried
    // over, not merely that slots start empty.
    Option("SetAbility2").Call(AbilityType::Vomit);
    Option("NextLevel").Invoke();
    _world.Step();
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().buildIndex, 2);
    // The old player belongs to the level just left, so the slots are read through the options,
    // which look for a player in the current scene.
    EXPECT_EQ(Read("Ability1"), AbilityType::None);
    EXPECT_EQ(Read("Ability2"), AbilityType::Vomit);
}

TEST_F(DebugOptionsTest, NextLevelBeforeTheWinCarriesNoZombiesAndTheCurrentHealth) {
    PlayerCharacter& player = StartFirstLevel();
    // Half health differs from a fresh player's full health, so a value that was not carried over
    // would be noticed.
    player.OverrideHealth(player.MaxHealth() * 0.5f);
    const float health = player.CurrentHealth();
    Option("NextLevel").Invoke();
    // The carried state is already set when Invoke returns; only the scene change waits for a
    // step.
    EXPECT_EQ(Game::LevelController::CarryOverZombies(), 0);
    ASSERT_TRUE(Game::LevelController::PlayerHealthAtEndOfPreviousLevel().has_value());
    EXPECT_EQ(*Game::LevelController::PlayerHealthAtEndOfPreviousLevel(), health);
    _world.Step();
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().buildIndex, 2);
    // The first step swaps the scene and this one gives the new level a frame to start before its
    // player is read.
    _world.Step();
    const PlayerCharacter* next = Platform::FindObjectOfType<PlayerCharacter>();
    ASSERT_NE(next, nullptr);
    // Exact comparison of floats is meant here: the value is handed on without any arithmetic.
    EXPECT_EQ(next->CurrentHealth(), health);
}

TEST_F(DebugOptionsTest, RestartReloadsTheLevelAndSpawnAddsOneZombie) {
    StartFirstLevel();
    const Platform::Scene before = Platform::SceneManager::GetActiveScene();
    const std::size_t zombies = Platform::FindObjectsOfType<Game::Zombie>().size();
    Option("SpawnZombie").Invoke();
    // No step lies between the command and the count, so the new zombie must exist as soon as
    // Invoke returns.
    EXPECT_EQ(Platform::FindObjectsOfType<Game::Zombie>().size(), zombies + 1);

    Option("RestartLevel").Invoke();
    _world.Step();
    const Platform::Scene after = Platform::SceneManager::GetActiveScene();
    EXPECT_EQ(after.name, before.name);
    // The name stays the same after a restart; only the new handle proves that the scene was
    // loaded again.
    EXPECT_NE(after.handle, before.handle);
}

TEST_F(DebugOptionsTest, WithoutALevelCommandsDoNothingAndReadsGiveNone) {
    // No scene is loaded in this test. The capture is opened first so that it holds the messages
    // of all the commands below.
    Platform::ScopedLogCapture log;
    for (const char* command : {"NextLevel", "RestartLevel", "SpawnZombie"}) Option(command).Invoke();
    Option("SetAbility1").Call(AbilityType::Dash);
    // A read without a player has to return None rather than throw. The write of Dash just before
    // must not be remembered anywhere.
    EXPECT_EQ(Read("Ability1"), AbilityType::None);
    EXPECT_EQ(Read("Ability2"), AbilityType::None);
    _world.Step();
    EXPECT_FALSE(Platform::SceneManager::isLoadPending());
    const std::string text = log.Text();
    EXPECT_NE(text.find("DebugOptions: NextLevel: no level controller in the current scene"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DebugOptions: Ability1: no player in the current scene"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(DebugOptionsPin, NamesOptionsFromDataAndKeepsItsFixedDelay) {
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(R"({"objects": [{"name": "Pins", "components": [
        {"type": "DebugOptionsPin", "optionsToPin": ["Ability1", "NextLevel"]}]}]})");
    const auto* pin = Platform::FindObjectOfType<Game::DebugOptionsPin>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->optionsToPin, (std::vector<std::string>{"Ability1", "NextLevel"}));
    // The data above names only the options, so the delay has its built-in value of 1. A scene
    // that does name the delay must fail to load, not have the field skipped.
    EXPECT_EQ(pin->delayTime, 1.0f);
    // The delay is not editable: data cannot set it.
    EXPECT_THROW(world.LoadSceneFromText(R"({"objects": [{"name": "Pins", "components": [
        {"type": "DebugOptionsPin", "delayTime": 3}]}]})"),
                 Platform::LoadError);
}

}  // namespace
