/*
 * Checks that the player's stored data loads and plays as intended, and that faulty data is
 * refused with a helpful message. The arena tests load the scene from the source assets and look
 * the player up in it: one inspects settings and references before any frame runs, the other plays
 * with them. The error tests feed small faulty JSON texts to the loader and search the LoadError
 * message for the name of the field at fault.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/scene/load_error.hpp"
#include "platform/scene/objects.hpp"
#include "tests/game/actors/player_test_rig.hpp"

namespace {

using namespace GameTests;
using AbilityType = Game::GameData::AbilityType;

// A file that cannot be opened yields an empty string here rather than an error.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(Platform::Testing::SourceAssetsDirectory() / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GameDataAssetTest, EquipsTheStoredStartAbilities) {
    Platform::Testing::TestWorld world;
    auto& data = Platform::SettingsAssets::Load<Game::GameData>("GameData");
    EXPECT_EQ(data.startAbility1, AbilityType::Bite);
    EXPECT_EQ(data.startAbility2, AbilityType::Dash);
    // Loading alone copies the start abilities into the live slots; no frame or player is needed.
    EXPECT_EQ(data.Abilities[0], AbilityType::Bite);
    EXPECT_EQ(data.Abilities[1], AbilityType::Dash);
}

class PlayerArenaTest : public ::testing::Test {
protected:
    PlayerArenaTest() {
        // The path is passed along with the text because the loader only sees a string and needs a
        // name for its messages.
        _world.LoadSceneFromText(ReadSource("scenes/test/PlayerArena.json"), "scenes/test/PlayerArena.json",
                                 "PlayerArena");
        _player = Platform::FindObjectOfType<Game::PlayerCharacter>();
    }

    Platform::Testing::TestWorld _world;
    // Stays null if the scene holds no player, so each test asserts on it before use.
    Game::PlayerCharacter* _player = nullptr;
};

TEST_F(PlayerArenaTest, TheTemplateLoadsEverySettingAndReference) {
    ASSERT_NE(_player, nullptr);
    EXPECT_FLOAT_EQ(_player->maxHealth, 20.0f);
    EXPECT_FLOAT_EQ(_player->CurrentHealth(), 20.0f);
    EXPECT_FLOAT_EQ(_player->baseMoveSpeed, 6.0f);
    // A reference converts to true only when it is set, so one that the template leaves empty
    // fails here.
    EXPECT_TRUE(_player->damagedFeedback && _player->deathFeedback && _player->healedFeedback &&
                _player->healthBar);
    EXPECT_TRUE(_player->berserkFeedback && _player->rageBar && _player->abilityBar1 && _player->abilityBar2);
    EXPECT_TRUE(_player->biteAbility.biteHitFeedback && _player->biteAbility.biteMissFeedback);
    EXPECT_TRUE(_player->punchAbility.hitFeedback && _player->punchAbility.missFeedback);
    EXPECT_TRUE(_player->dashAbility.dashFeedback && _player->grappleAbility.grappleLine);
    ASSERT_TRUE(_player->grappleAbility.grappleOrigin);
    // The name shows that the reference leads to the intended object, not merely to some object.
    EXPECT_EQ(_player->grappleAbility.grappleOrigin->name(), "Hand");
    ASSERT_TRUE(_player->camTarget);
    EXPECT_EQ(_player->camTarget->name(), "CameraTarget");
    ASSERT_TRUE(_player->data);
    EXPECT_EQ(_player->data->name(), "GameData");
    EXPECT_EQ(_player->gameObject().layer(), PLAYER_LAYER);
    // No frame has run yet, so the line must already be disabled in the loaded data.
    EXPECT_FALSE(_player->grappleAbility.grappleLine->enabled());
}

TEST_F(PlayerArenaTest, ThePlayerPlaysFromItsData) {
    ASSERT_NE(_player, nullptr);
    auto* dummy = Platform::GameObject::Find("Dummy")->GetComponent<Game::Damageable>();
    ASSERT_NE(dummy, nullptr);
    _world.Step();
    EXPECT_EQ(_player->GetAbilityType(0), AbilityType::Bite);
    EXPECT_EQ(_player->GetAbilityType(1), AbilityType::Dash);

    _world.Tap();  // bite, then dash at the dummy 2 units ahead
    _world.Step(30);
    EXPECT_FALSE(_player->IsHandlingAbility());
    // Bite and dash together must leave at most 42 of 50 health. It is an upper bound because
    // automatic attacks can land as well once the dash has brought the player close.
    EXPECT_LE(dummy->CurrentHealth(), 50.0f - 3.0f - 5.0f);
    EXPECT_GT(_player->transform().position().z, 0.5f);
    // The dash has to stop short of the dummy at 2 units; the small margin allows for rounding.
    EXPECT_LT(_player->transform().position().z, 1.25f + 1e-3f);
    // Half a second of decay costs about 2, so roughly 18 is expected and the bounds leave room on
    // both sides.
    EXPECT_GT(_player->Rage(), 16.0f);  // one tap's 20, decaying 4 per second since
    EXPECT_LT(_player->Rage(), 20.0f);
    EXPECT_TRUE(_player->abilityBar1->IsShown());

    auto* joystick = Platform::FindObjectOfType<Platform::Joystick>();
    joystick->SetDirection({1.0f, 0.0f});
    const float x = _player->transform().position().x;
    _world.Step(30);
    // 30 frames at 6 units per second make 3 units.
    EXPECT_NEAR(_player->transform().position().x - x, 3.0f, 1e-3f);  // 6 units per second
    EXPECT_GT(_player->camTarget->transform().position().x, x);
}

// Pairs a JSON fragment that spoils one player setting with the word the error message must
// contain.
struct BadField {
    const char* fields;
    const char* mentions;
};

// The cases cover a wrong type, the same inside a nested block, a key the ability does not have, a
// fractional number and a reference to an object that is not in the scene.
TEST(PlayerDataErrorsTest, BadPlayerSettingsAreLoadErrorsNamingTheField) {
    const BadField cases[] = {
        {R"("baseMoveSpeed": "fast")", "baseMoveSpeed"}, {R"("biteAbility": {"damage": "lots"})", "damage"},
        {R"("dashAbility": {"range": 3})", "range"},     {R"("targetLayer": {"value": 1.5})", "value"},
        {R"("camTarget": "Nowhere")", "camTarget"},
    };
    for (const BadField& c : cases) {
        // A new world per case keeps whatever a failed load left behind out of the next one.
        Platform::Testing::TestWorld world;
        const std::string scene =
            std::string(R"({"objects": [{"name": "Player", "components": [{"type": "PlayerCharacter", )") +
            c.fields + "}]}]}";
        try {
            world.LoadSceneFromText(scene, "bad-player.json");
            // Reached only when loading did not throw; it records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "no error for " << c.fields;
        } catch (const Platform::LoadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
            // The scene name must appear as well, so that the message leads to the right file.
            EXPECT_NE(std::string(error.what()).find("bad-player.json"), std::string::npos) << error.what();
        }
    }
}

TEST(PlayerDataErrorsTest, AnUnknownAbilityNameInTheSharedDataIsALoadError) {
    Platform::Testing::TestWorld world;
    // Written before Load so that the loader finds this text under the name GameData.
    world.WriteAsset("settings/GameData.json", R"({"type": "GameData", "startAbility1": "Fireball"})");
    try {
        Platform::SettingsAssets::Load<Game::GameData>("GameData");
        ADD_FAILURE() << "no error";
    } catch (const Platform::LoadError& error) {
        EXPECT_NE(std::string(error.what()).find("startAbility1"), std::string::npos) << error.what();
    }
}

}  // namespace
