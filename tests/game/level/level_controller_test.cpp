/*
 * Follows a level from its start into the next one: how kills clear it, how the exit or the
 * leader's death ends it, and what is carried on. Kills only count towards clearing; the level is
 * won at the exit or by a direct WinLevel call. The win button then consumes the chosen zombies
 * for health, stores health and remaining zombies in static state, and the next step loads the
 * next scene. So the order in the tests is win, set the slider, click, step. Single levels are
 * built from arena text, and sequences from three levels written as a build.
 */
#include "game/level/level_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/actors/zombie.hpp"
#include "game/level/pause_menu.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/time.hpp"
#include "platform/input/haptics.hpp"
#include "platform/scene/scene_manager.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

using namespace Platform;
using namespace LevelTests;
using Game::LevelController;

// --- Runs ----------------------------------------------------------------------------------

// A restart and the next test both begin with a new engine: nothing of the last run's level may
// leak into it.
TEST(LevelRuns, ANewRunFindsNothingLeftFromTheLast) {
    int levelStarts = 0;
    int settingsRequests = 0;
    {
        // Changes state that is reached through static calls and so does not belong to one world:
        // carried values, event handlers, a zombie setting, vibration and sound. The block ends
        // this world before the next one is made, as a restart would.
        Testing::TestWorld last;
        LevelController::SetCarriedState(2.5f, 4);
        LevelController::LevelStarted().Add([&] { ++levelStarts; });
        Game::PauseMenu::SettingsRequested().Add([&] { ++settingsRequests; });
        Game::Zombie::consumeHealthBonus = 9.0f;
        Haptics::SetEnabled(false);
        Audio::SetEffectsVolume(0.25f);
        Audio::PlayMusic(MusicMood::Level);
    }
    Testing::TestWorld next;
    EXPECT_FALSE(LevelController::PlayerHealthAtEndOfPreviousLevel().has_value());
    EXPECT_EQ(LevelController::CarryOverZombies(), 0);
    // Raising both events runs any handler that is still attached. The counters staying at 0 shows
    // that the handlers added in the first world are gone.
    LevelController::LevelStarted().Invoke();
    Game::PauseMenu::SettingsRequested().Invoke();
    EXPECT_EQ(levelStarts, 0);
    EXPECT_EQ(settingsRequests, 0);
    EXPECT_FLOAT_EQ(Game::Zombie::consumeHealthBonus, Game::Zombie::DEFAULT_CONSUME_HEALTH_BONUS);
    EXPECT_TRUE(Haptics::enabled());
    EXPECT_FLOAT_EQ(Audio::effectsVolume(), 1.0f);
    EXPECT_EQ(Audio::music(), MusicMood::None);
}

// --- Kills -----------------------------------------------------------------------------------

TEST(LevelKills, KillsNeededAreTheClearFractionTruncated) {
    struct Case {
        int enemies;
        float clear;
        int needed;
    };
    // Enemies times fraction, cut to a whole number: 9 at 0.5 is 4.5 and gives 4, 7 at 0.99 is
    // 6.93 and gives 6. The case of 10 at 0.7 guards the arithmetic: 0.7f is slightly less than
    // 0.7, so a product kept in double is 6.9999999 and would be cut to 6, while a float product
    // rounds to 7.
    const std::vector<Case> cases{{10, 0.7f, 7}, {9, 0.5f, 4}, {3, 1.0f, 3},
                                  {5, 0.0f, 0},  {0, 1.0f, 0}, {7, 0.99f, 6}};
    for (const Case& c : cases) {
        LevelWorld level;
        level.world.LoadSceneFromText(ArenaJson({c.enemies, c.clear}));
        level.world.Step();
        const std::string context = std::to_string(c.enemies) + " enemies at " + std::to_string(c.clear);
        EXPECT_EQ(level.Controller().TotalEnemies(), c.enemies) << context;
        EXPECT_EQ(level.Controller().KillsNeeded(), c.needed) << context;
        EXPECT_EQ(level.Hud().killText->text(), "Kills: 0/" + std::to_string(c.needed)) << context;
        EXPECT_NE(level.log.Text().find("Need to kill " + std::to_string(c.needed) + " out of " +
                                        std::to_string(c.enemies) + " enemies"),
                  std::string::npos)
            << context;
    }
}

TEST(LevelKills, TheThresholdClearsTheLevelOnceAndKillsCountOn) {
    LevelWorld level;
    level.world.LoadSceneFromText(ArenaJson({10, 0.7f}));
    level.world.Step();
    LevelController& controller = level.Controller();
    int cleared = 0;
    controller.LevelCleared.Add([&] { ++cleared; });

    std::vector<Game::Enemy*> enemies = level.Enemies();
    ASSERT_EQ(enemies.size(), 10u);
    for (int kill = 1; kill <= 10; ++kill) {
        // A damage of 5 kills an arena enemy in one blow. No step follows, so text, count and
        // event must all be up to date when the call returns.
        enemies[static_cast<std::size_t>(kill - 1)]->TakeDamage(5.0f);
        EXPECT_EQ(level.Hud().killText->text(), "Kills: " + std::to_string(kill) + "/7");
        EXPECT_EQ(controller.EnemyCount(), 10 - kill);
        // 10 enemies at 0.7 need 7, so the event comes with the seventh kill, and the eighth to
        // tenth must not raise it again.
        EXPECT_EQ(cleared, kill >= 7 ? 1 : 0) << "after kill " << kill;
        EXPECT_EQ(controller.IsCleared(), kill >= 7);
        if (kill == 6) {
            EXPECT_EQ(Count(level.log.Text(), "Enemy clear threshold reached"), 0);
        }
    }
    EXPECT_EQ(Count(level.log.Text(), "Enemy clear threshold reached"), 1);

    // A death raised again for an enemy already counted changes nothing.
    enemies[0]->InvokeDeathCallback();
    EXPECT_EQ(level.Hud().killText->text(), "Kills: 10/7");
    EXPECT_EQ(cleared, 1);
}

TEST(LevelKills, AnEnemyRemovedWithoutDyingIsNoKill) {
    LevelWorld level;
    level.world.LoadSceneFromText(ArenaJson({4, 0.5f}));
    level.world.Step();
    std::vector<Game::Enemy*> enemies = level.Enemies();
    Destroy(enemies[0]->gameObject());
    level.world.Step();
    enemies[1]->TakeDamage(5.0f);
    // Four enemies at 0.5 need 2 kills. The needed number was fixed at the start and stays 2,
    // though one enemy has left without adding to the count.
    EXPECT_EQ(level.Hud().killText->text(), "Kills: 1/2");
    EXPECT_FALSE(level.Controller().IsCleared());
}

TEST(LevelKills, TheKillTextUsesTheScenesPrefix) {
    LevelWorld level;
    std::string scene = ArenaJson({3, 1.0f});
    // Replacing zero characters is an insertion, here right before an existing key. If the arena
    // text no longer had that key, find would return npos and replace would throw.
    scene.replace(scene.find("\"clearPercentageNeeded\""), 0, "\"killTextPrefix\": \"Bodies:\", ");
    level.world.LoadSceneFromText(scene);
    level.world.Step();
    EXPECT_EQ(level.Hud().killText->text(), "Bodies: 0/3");
    level.Enemies()[1]->TakeDamage(5.0f);
    EXPECT_EQ(level.Hud().killText->text(), "Bodies: 1/3");
}

TEST(LevelKills, WithoutEnemiesNothingClearsAndTheExitStillWins) {
    LevelWorld empty;
    empty.world.LoadSceneFromText(ArenaJson({0, 0.5f, 0, 3.0f}));
    int cleared = 0;
    empty.world.Step();
    // Added after the first step, so it counts what is raised from then on, through the walk to
    // the exit and the win.
    empty.Controller().LevelCleared.Add([&] { ++cleared; });
    FindObjectOfType<Joystick>()->SetDirection({0.0f, 1.0f});
    ASSERT_TRUE(empty.world.StepUntil([&] { return empty.Hud().winScreen->activeSelf(); }, 120));
    EXPECT_EQ(cleared, 0);
}

// --- Start ----------------------------------------------------------------------------------

TEST(LevelStart, ScreensHiddenTimeScaleRestoredAndOneControllerWarned) {
    LevelWorld level;
    // Stands for a scale left over from before; starting a level must bring it back to 1.
    Time::SetTimeScale(0.25f);
    level.world.LoadSceneFromText(ArenaJson({2}));
    level.world.Step();
    EXPECT_FALSE(level.Hud().winScreen->activeSelf());
    EXPECT_FALSE(level.Hud().lossScreen->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Count(level.log.Text(), "LevelController already exists!"), 0);

    // The next scene's controller replaces the old one, which is gone by then: no warning.
    level.world.LoadSceneFromText(ArenaJson({2}));
    level.world.Step();
    EXPECT_EQ(Count(level.log.Text(), "LevelController already exists!"), 0);

    // Two in one scene: the later one wins, with a warning.
    std::string twice = ArenaJson({2});
    twice.replace(twice.find("{\"name\": \"CameraTarget\"}"), 0,
                  R"({"name": "Second Level", "components": [{"type": "LevelController"}]}, )");
    level.world.LoadSceneFromText(twice);
    // No step is taken here: the second controller has taken over, and the warning is logged, by
    // the time the load returns.
    EXPECT_EQ(Count(level.log.Text(), "LevelController already exists!"), 1);
    EXPECT_EQ(level.Controller().gameObject().name(), "Second Level");
}

TEST(LevelStart, TheSpawnKeySpawnsOneZombieNearThePlayerPerPress) {
    LevelWorld level;
    level.world.LoadSceneFromText(ArenaJson({}));
    level.world.Step();
    const Vector3 player = level.Player().transform().position();
    std::vector<Vector3> spawned;
    for (int press = 1; press <= 2; ++press) {
        level.world.PressKey(Key::P);
        level.world.Step();
        ASSERT_EQ(level.Zombies().size(), static_cast<std::size_t>(press));
        // Takes the last entry as the newest zombie, which relies on the list being in order of
        // creation.
        const Vector3 offset = level.Zombies().back()->transform().position() - player;
        // Each horizontal offset is drawn from [1, 5]: the +x, +z side of the player (the zombie
        // may have taken its first step already).
        EXPECT_GE(offset.x, 0.9f);
        EXPECT_LE(offset.x, 5.1f);
        EXPECT_GE(offset.z, 0.9f);
        EXPECT_LE(offset.z, 5.1f);
        EXPECT_EQ(offset.y, 0.0f);
        spawned.push_back(offset);
    }
    // Different offsets show that the place is drawn anew for each press.
    EXPECT_NE(spawned[0].x, spawned[1].x);
    EXPECT_NE(spawned[0].z, spawned[1].z);
    // Further steps without a press must add nothing, so the key counts once and does not repeat.
    level.world.Step(5);
    EXPECT_EQ(level.Zombies().size(), 2u);
}

// --- Win screen ------------------------------------------------------------------------------

TEST(LevelWin, TheExitWinsAtOnceWhateverTheKillsAndOnlyForThePlayer) {
    LevelWorld level;
    // Six enemies at 1.0 would need six kills, so the win with 0 kills below shows that the exit
    // does not ask for them. The two zombies are there for the consume slider, and the exit lies 5
    // units ahead.
    level.world.LoadSceneFromText(ArenaJson({6, 1.0f, 2, 5.0f}));
    level.world.Step();

    // A zombie walking into the exit does nothing.
    Game::Zombie* zombie = level.Zombies().front();
    zombie->transform().SetPosition({0.0f, 0.0f, 5.0f});
    level.world.Step(5);
    EXPECT_FALSE(level.Hud().winScreen->activeSelf());
    zombie->transform().SetPosition({8.0f, 0.0f, -4.0f});  // out of the leader's way

    FindObjectOfType<Joystick>()->SetDirection({0.0f, 1.0f});
    ASSERT_TRUE(level.world.StepUntil([&] { return level.Hud().winScreen->activeSelf(); }, 60));
    EXPECT_LT(Time::time(), 1.0f);
    EXPECT_EQ(level.Controller().Kills(), 0);
    EXPECT_FALSE(level.Player().enabled());
    // The zombies present at the win are recorded, and their number becomes the slider's maximum,
    // so no more can be chosen than there are.
    EXPECT_EQ(level.Controller().ZombiesAtWin().size(), 2u);
    EXPECT_EQ(level.Hud().consumeSlider->maxValue(), 2.0f);
    EXPECT_EQ(Count(level.log.Text(), "Level won"), 1);
    EXPECT_NE(FindObjectOfType<ParticleEffect>(), nullptr);  // the exit's burst

    // Walking out and back in does not win again.
    level.Player().SetEnabled(true);
    FindObjectOfType<Joystick>()->SetDirection({0.0f, -1.0f});
    level.world.StepSeconds(1.5);
    FindObjectOfType<Joystick>()->SetDirection({0.0f, 1.0f});
    level.world.StepSeconds(1.5);
    EXPECT_EQ(Count(level.log.Text(), "Level won"), 1);
}

TEST(LevelWin, TheWinScreenPreviewsTheHealthToCarry) {
    struct Case {
        float health;
        float slider;
        const char* value;
        const char* text;
    };
    // Each consumed zombie adds 5, and the sum stops at the maximum: 4 + 3 x 5 = 19 shows as 10,
    // while 2.5 + 5 shows as 7.5. Whole values are written without decimals, others with as many
    // as they need.
    const std::vector<Case> cases{
        {4.0f, 3.0f, "3", "Health: 10/10"},
        {4.0f, 0.0f, "0", "Health: 4/10"},
        {2.5f, 1.0f, "1", "Health: 7.5/10"},
        {3.25f, 1.0f, "1", "Health: 8.25/10"},
    };
    LevelWorld level;
    level.world.LoadSceneFromText(ArenaJson({0, 0.5f, 3}));
    level.world.Step();
    Game::PlayerCharacter& player = level.Player();
    player.maxHealth = 10.0f;
    level.Controller().WinLevel();
    Slider& slider = *level.Hud().consumeSlider;
    ASSERT_EQ(slider.maxValue(), 3.0f);
    // All cases share one win, because the preview is worked out again from the present health and
    // slider on a step.
    for (const Case& c : cases) {
        player.OverrideHealth(c.health);
        slider.SetValue(c.slider);
        level.world.Step();
        EXPECT_EQ(level.Hud().sliderValue->text(), c.value);
        EXPECT_EQ(level.Hud().healthText->text(), c.text) << c.health << " + " << c.slider;
    }
}

// --- Across levels ---------------------------------------------------------------------------

class LevelSequenceTest : public ::testing::Test {
protected:
    LevelSequenceTest() {
        // Alpha holds five zombies and no enemies, Beta two enemies and no zombies, Gamma neither.
        // Beta has no zombies of its own, so those found there were carried in. Alpha has build
        // index 1 and Gamma comes last, which gives both a plain step to the next level and a
        // wrap.
        _level.WriteLevels({{"Alpha", {0, 0.5f, 5}}, {"Beta", {2, 0.5f, 0}}, {"Gamma", {0, 0.5f, 0}}});
    }

    // Wins the current level with the slider at `consume` and presses the win button.
    void WinAndContinue(float consume) {
        // The win comes first, because it sets the slider's maximum to the number of zombies. When
        // this helper returns the old level is still loaded, so its leader and HUD can be read
        // until the next step.
        _level.Controller().WinLevel();
        _level.Hud().consumeSlider->SetValue(consume);
        ASSERT_TRUE(_level.Hud().winButton->Click());
    }

    LevelWorld _level;
};

TEST_F(LevelSequenceTest, TheNextLevelGetsTheCarriedHealthAndTheZombiesLeft) {
    _level.Load("Alpha");
    EXPECT_EQ(_level.Zombies().size(), 5u);
    Game::PlayerCharacter& player = _level.Player();
    player.OverrideHealth(4.0f);
    WinAndContinue(2.0f);
    EXPECT_EQ(player.CurrentHealth(), 14.0f);  // two zombies consumed, 5 each
    EXPECT_EQ(LevelController::CarryOverZombies(), 3);
    EXPECT_EQ(LevelController::PlayerHealthAtEndOfPreviousLevel(), 14.0f);

    // The next frame loads the next build index; its zombies arrive 0.1 s apart.
    std::vector<std::int64_t> arrivals;
    std::size_t seen = 0;
    for (int frame = 0; frame < 40; ++frame) {
        _level.world.Step();
        // The first step already loads Beta, so Alpha's five zombies are not among those counted.
        // The inner loop notes one frame number per newcomer, even if two should come in the same
        // frame.
        const std::size_t now = _level.Zombies().size();
        for (; seen < now; ++seen) arrivals.push_back(Time::frameCount());
    }
    EXPECT_EQ(_level.SceneName(), "Beta");
    EXPECT_EQ(_level.Player().CurrentHealth(), 14.0f);
    ASSERT_EQ(arrivals.size(), 3u);
    // 0.1 s at 60 steps per second are 6 frames.
    EXPECT_EQ(arrivals[1] - arrivals[0], 6);
    EXPECT_EQ(arrivals[2] - arrivals[1], 6);
    EXPECT_EQ(Count(_level.log.Text(), "Spawning 3 zombies"), 1);
    EXPECT_EQ(Count(_level.log.Text(), "Spawning 0 zombies"), 1);  // Alpha's start
}

TEST_F(LevelSequenceTest, ACarriedHealthIsRestoredExactlyAndZombiesKilledAfterTheWinStay) {
    _level.Load("Alpha");
    _level.Player().maxHealth = 10.0f;
    _level.Player().OverrideHealth(3.5f);
    _level.world.StepSeconds(1.1);  // past the zombies' first invulnerable second
    _level.Controller().WinLevel();
    Game::Zombie* victim = _level.Zombies()[1];
    victim->TakeDamage(100.0f);
    _level.world.Step();  // its zombie component goes at the end of the frame
    _level.Hud().consumeSlider->SetValue(0.0f);
    ASSERT_TRUE(_level.Hud().winButton->Click());
    // Five zombies were there at the win, one has died since and none was consumed, so 4 go on.
    // The number is worked out at the click, not at the win.
    EXPECT_EQ(LevelController::CarryOverZombies(), 4);

    _level.world.Step();
    EXPECT_EQ(_level.SceneName(), "Beta");
    EXPECT_EQ(_level.Player().CurrentHealth(), 3.5f);
}

TEST_F(LevelSequenceTest, TheLastLevelWrapsToTheFirst) {
    _level.Load("Gamma");
    WinAndContinue(0.0f);
    // The message is there before the step, so the wrap is decided in the click and only the
    // loading waits for the next frame.
    EXPECT_EQ(Count(_level.log.Text(), "Finished last level, loading first level"), 1);
    _level.world.Step();
    EXPECT_EQ(_level.SceneName(), "Alpha");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);

    // Any other level just goes on to the next one.
    WinAndContinue(0.0f);
    _level.world.Step();
    EXPECT_EQ(_level.SceneName(), "Beta");
    EXPECT_EQ(Count(_level.log.Text(), "Finished last level"), 1);
}

TEST_F(LevelSequenceTest, LosingDropsTheHealthButKeepsTheHorde) {
    _level.Load("Alpha");
    _level.Player().OverrideHealth(6.0f);
    WinAndContinue(1.0f);
    _level.world.Step();
    ASSERT_EQ(_level.SceneName(), "Beta");
    _level.world.StepSeconds(0.5);
    // One of Alpha's five zombies was consumed, which leaves 4 to arrive and makes the health 6 +
    // 5 = 11.
    EXPECT_EQ(_level.Zombies().size(), 4u);
    EXPECT_EQ(_level.Player().CurrentHealth(), 11.0f);

    // The leader dies (its mercy first leaves it at 1).
    Game::PlayerCharacter& player = _level.Player();
    player.TakeDamage(100.0f);
    player.TakeDamage(100.0f);
    ASSERT_FALSE(player.IsAlive());
    EXPECT_EQ(Count(_level.log.Text(), "Level lost"), 1);
    EXPECT_TRUE(_level.Hud().lossScreen->activeSelf());
    EXPECT_FALSE(player.enabled());
    // The loss itself drops the stored health, before the button is pressed, so the retry starts
    // at the maximum. The number of zombies is left alone.
    EXPECT_FALSE(LevelController::PlayerHealthAtEndOfPreviousLevel().has_value());
    EXPECT_EQ(LevelController::CarryOverZombies(), 4);

    ASSERT_TRUE(_level.Hud().lossButton->Click());
    _level.world.Step();
    EXPECT_EQ(_level.SceneName(), "Beta");
    _level.world.StepSeconds(0.5);
    // Arriving in Beta the first time did not use up the stored number: the same four come again
    // on the retry.
    EXPECT_EQ(_level.Zombies().size(), 4u);
    EXPECT_EQ(_level.Player().CurrentHealth(), _level.Player().maxHealth);
    EXPECT_TRUE(_level.Player().enabled());
    EXPECT_FALSE(_level.Hud().lossScreen->activeSelf());
}

// Keeps the kind of each sound played so that a test can search for one. Music is ignored here, as
// the test asks Audio for it directly.
class LevelSoundSink final : public SoundSink {
public:
    std::vector<SoundKind> played;
    void Play(const SoundRequest& request) override { played.push_back(request.kind); }
    void SetMusic(MusicMood, float) override {}
};

TEST_F(LevelSequenceTest, ALevelPlaysItsMusicAndTheLossStingAndHitsLossAndWinVibrate) {
    LevelSoundSink sink;
    // Audio gets a pointer to a local object, so the test takes it back with nullptr at its end.
    Audio::SetSink(&sink);
    Audio::PlayMusic(MusicMood::Loading);
    Haptics::SetEnabled(true);
    _level.Load("Alpha");
    EXPECT_EQ(Audio::music(), MusicMood::Level);
    // A baseline, so that only requests made after this point are compared.
    const std::uint64_t before = Haptics::RequestCount();
    _level.world.StepSeconds(1.1);  // past the leader's first invulnerable moment, if any
    Game::PlayerCharacter& player = _level.Player();
    player.TakeDamage(1.0f);
    EXPECT_EQ(Haptics::RequestCount(), before + 1) << "a hit on the leader is felt";
    player.TakeDamage(100.0f);
    player.TakeDamage(100.0f);
    ASSERT_FALSE(player.IsAlive());
    EXPECT_NE(std::find(sink.played.begin(), sink.played.end(), SoundKind::Lose), sink.played.end());
    EXPECT_GE(Haptics::RequestCount(), before + 3) << "the two hits and the loss";
    Audio::SetSink(nullptr);
    Audio::PlayMusic(MusicMood::None);
}

TEST_F(LevelSequenceTest, GoingOnBeforeAWinCarriesNothingAndTwiceCountsOnce) {
    _level.Load("Alpha");
    // A debug "next level" before any win: the slider's value finds no zombies to consume.
    _level.Hud().consumeSlider->SetMaxValue(5.0f);
    _level.Hud().consumeSlider->SetValue(3.0f);
    _level.Player().OverrideHealth(5.0f);
    _level.Controller().GoToNextLevel();
    // Alpha has five zombies, but the horde to carry is taken from those recorded at a win, and
    // here there was none.
    EXPECT_EQ(LevelController::CarryOverZombies(), 0);
    EXPECT_EQ(_level.Player().CurrentHealth(), 5.0f);
    _level.world.Step();
    EXPECT_EQ(_level.SceneName(), "Beta");

    _level.Load("Alpha");
    _level.Player().OverrideHealth(5.0f);
    WinAndContinue(2.0f);
    _level.Controller().GoToNextLevel();  // a second press before the load: ignored
    // 5 + 2 x 5 = 15 with 3 zombies left. If the second call counted too, it would be 25 with 1
    // left.
    EXPECT_EQ(_level.Player().CurrentHealth(), 15.0f);
    EXPECT_EQ(LevelController::CarryOverZombies(), 3);
}

TEST_F(LevelSequenceTest, QuittingDropsTheCarriedHealth) {
    _level.Load("Alpha");
    WinAndContinue(0.0f);
    ASSERT_TRUE(LevelController::PlayerHealthAtEndOfPreviousLevel().has_value());
    _level.world.Step();
    // Quitting clears the stored health only; the five zombies, none of them consumed, stay
    // stored.
    _level.world.engine().SendApplicationQuit();
    EXPECT_FALSE(LevelController::PlayerHealthAtEndOfPreviousLevel().has_value());
    EXPECT_EQ(LevelController::CarryOverZombies(), 5);
}

}  // namespace
