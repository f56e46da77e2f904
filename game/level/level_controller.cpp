/*
 * Carries a level from its start through the kill count to the win or loss, and hands state to the
 * next scene. Start takes stock of the enemies and subscribes to their deaths, and each death
 * recomputes the count from the list that is left. WinLevel gathers the surviving zombies, which
 * GoToNextLevel later splits into consumed and carried ones, so the win has to come first. Health
 * and zombie count cross the scene load in static members, because the controller itself belongs
 * to the scene; the next controller's Start reads them.
 */
#include "game/level/level_controller.hpp"

#include <algorithm>
#include <cmath>

#include "game/level/ui.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/format/format.hpp"
#include "platform/input/haptics.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"

ZH_REGISTER_TYPE(Game::LevelController, "LevelController")

namespace Game {

using namespace Platform;

namespace {
constexpr float ZOMBIE_SPAWN_INTERVAL = 0.1f;

void Info(std::string_view message) { Log::Write(LogKind::Log, LevelController::LOG_TAG, message); }
}  // namespace

LevelController::LevelController() = default;
LevelController::~LevelController() = default;

// --- Process-wide state --------------------------------------------------------------------

LevelController* LevelController::Instance() { return _instance.Get(); }

void LevelController::ResetCarriedState() {
    _playerHealthAtEndOfPreviousLevel.reset();
    _carryOverZombies = 0;
}

void LevelController::SetCarriedState(std::optional<float> health, int zombies) {
    _playerHealthAtEndOfPreviousLevel = health;
    _carryOverZombies = std::max(zombies, 0);
}

Event<>& LevelController::LevelStarted() {
    // A function-local static is built on first use, so code that subscribes during static
    // initialization still finds a constructed event.
    static Event<> started;
    return started;
}

void LevelController::ResetRun() {
    _instance.Reset();
    ResetCarriedState();
    // Drops every listener, so whoever wants the event in the new run has to subscribe again
    // afterwards.
    LevelStarted().Clear();
}

const RunState::Reset LevelController::RUN_RESET{&LevelController::ResetRun};

// --- Lifecycle -----------------------------------------------------------------------------

void LevelController::Awake() {
    if (LevelController* existing = _instance.Get(); existing != nullptr && existing != this) {
        Log::Write(LogKind::Warning, LOG_TAG, "LevelController already exists!");
    }
    // Set here rather than in Start because other components, such as LevelClearedActions, ask for
    // Instance() in their own Start. A second controller replaces the first in spite of the
    // warning.
    _instance = Ref<LevelController>(this);
}

void LevelController::Start() {
    Audio::PlayMusic(MusicMood::Level);
    _ui = Ref<UI>(FindObjectOfType<UI>());
    _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());

    if (UI* ui = _ui.Get()) {
        // The handlers hold a reference instead of this and look the controller up on each call,
        // so one that runs after the controller is gone does nothing.
        const Ref<LevelController> self(this);
        if (Button* button = ui->winButton.Get()) {
            button->OnClick.Add([self] {
                if (LevelController* controller = self.Get()) controller->GoToNextLevel();
            });
        }
        if (Button* button = ui->lossButton.Get()) {
            button->OnClick.Add([self] {
                if (LevelController* controller = self.Get()) controller->RestartLevel();
            });
        }
        if (GameObject* screen = ui->winScreen.Get()) screen->SetActive(false);
        if (GameObject* screen = ui->lossScreen.Get()) screen->SetActive(false);
    }

    _enemies.clear();
    const Ref<LevelController> self(this);
    // The list is a snapshot: an enemy created after this point is not registered, and its death
    // changes neither the count nor the threshold.
    for (Enemy* enemy : FindObjectsOfType<Enemy>()) {
        _enemies.emplace_back(enemy);
        enemy->Died.Add([self](Damageable& dead) {
            if (LevelController* controller = self.Get()) controller->EnemyDiedHandler(dead);
        });
    }

    // Fixed for the rest of the level. Kills() subtracts the remaining list entries from it, so it
    // has to be taken after the list is filled and before any entry is erased.
    _totalEnemies = EnemyCount();
    // Computed in single precision and truncated toward zero: 0.5 of 9 enemies needs 4 kills.
    _killsNeeded = static_cast<int>(clearPercentageNeeded * static_cast<float>(_totalEnemies));
    // Must follow the threshold's computation, since the text shows it.
    SetKillText(0);
    Info(
        FormatWith(Culture::Invariant(), "Need to kill {0} out of {1} enemies", _killsNeeded, _totalEnemies));

    // The value is read but not cleared, so reloading the level restores the same health again;
    // LoseLevel is what drops it.
    if (_playerHealthAtEndOfPreviousLevel) {
        if (PlayerCharacter* player = _player.Get())
            player->OverrideHealth(*_playerHealthAtEndOfPreviousLevel);
    }
    // A hit on the leader is felt (where the device vibrates and the player has not turned it off).
    if (PlayerCharacter* player = _player.Get()) player->Damaged.Add([] { Haptics::Vibrate(0.35f, 0.08f); });
    LevelStarted().Invoke();
    StartSequence(SpawnCarriedZombies());
    Time::SetTimeScale(1.0f);
}

void LevelController::Update() {
    if (Input::GetKeyDown(spawnZombieKey)) SpawnZombieNearPlayer();
}

void LevelController::OnApplicationQuit() { _playerHealthAtEndOfPreviousLevel.reset(); }

// --- Kills ---------------------------------------------------------------------------------

void LevelController::SetKillText(int kills) {
    const UI* ui = _ui.Get();
    TextLabel* label = ui != nullptr ? ui->killText.Get() : nullptr;
    if (label == nullptr) return;
    // The member string is reused from one kill to the next, so its storage can be too.
    _killText.clear();
    const FormatArg args[] = {killTextPrefix, kills, _killsNeeded};
    FormatTo(_killText, Culture::Current(), "{0} {1}/{2}", args);
    label->SetText(_killText);
}

void LevelController::EnemyDiedHandler(Damageable& dead) {
    // Only the dead enemy leaves the list: one removed from the scene without dying is no kill.
    std::erase_if(_enemies, [&](const Ref<Enemy>& enemy) { return enemy.Get() == &dead; });
    // Counted after the erase, so the current death is included: 9 enemies with 5 left in the list
    // make 4 kills.
    const int kills = Kills();
    SetKillText(kills);
    // Checked only when an enemy dies, so even a threshold of 0 is not reached before the first
    // death. The flag keeps later deaths from raising the event again.
    if (!_cleared && kills >= _killsNeeded) {
        Info("Enemy clear threshold reached");
        LevelCleared.Invoke();
        _cleared = true;
    }
}

// --- Zombies -------------------------------------------------------------------------------

Sequence LevelController::SpawnCarriedZombies() {
    Info(FormatWith(Culture::Invariant(), "Spawning {0} zombies", _carryOverZombies));
    // The count is read anew at every step.
    for (int i = 0; i < _carryOverZombies; ++i) {
        SpawnZombieNearPlayer();
        co_await WaitForSeconds(ZOMBIE_SPAWN_INTERVAL);
    }
}

void LevelController::SpawnZombieNearPlayer() {
    const PlayerCharacter* player = _player.Get();
    if (player == nullptr || zombieTemplates.empty()) return;
    const float x = carryOverZombieSpawnRadius.GetRandom();
    const float z = carryOverZombieSpawnRadius.GetRandom();
    const int index = Random::Range(0, static_cast<int>(zombieTemplates.size()));
    const Zombie* original = zombieTemplates[static_cast<std::size_t>(index)].Get();
    // An empty entry in the template list is not redrawn: that spawn is simply skipped, and a
    // carried zombie whose turn it was does not appear.
    if (original == nullptr) return;
    Instantiate(*original, player->transform().position() + Vector3{x, 0.0f, z}, Math::Identity());
}

// --- End of the level ----------------------------------------------------------------------

void LevelController::WinLevel() { StartSequence(EndLevel()); }

Sequence LevelController::EndLevel() {
    Info("Level won");
    Haptics::Vibrate(0.5f, 0.2f);
    if (PlayerCharacter* player = _player.Get()) player->SetEnabled(false);
    // Rebuilt from the scene, so a repeated win does not list a zombie twice. The slider's maximum
    // below depends on the finished list.
    _zombies.clear();
    for (Zombie* zombie : FindObjectsOfType<Zombie>()) {
        // A zombie that died this frame keeps its component until the frame ends.
        if (zombie->IsAlive()) _zombies.emplace_back(zombie);
    }
    if (UI* ui = _ui.Get()) {
        if (GameObject* screen = ui->winScreen.Get()) screen->SetActive(true);
        if (Slider* slider = ui->consumeSlider.Get())
            slider->SetMaxValue(static_cast<float>(_zombies.size()));
    }
    // Nothing follows the wait; a co_await is what makes this function a coroutine that can return
    // a Sequence.
    co_await NextFrame();
}

void LevelController::GoToNextLevel() {
    // A second click before the new scene takes over would otherwise consume more zombies and
    // overwrite the carried count.
    if (_leaving) return;
    _leaving = true;

    // Zombies killed since the win can be neither consumed nor carried.
    std::erase_if(_zombies, [](const Ref<Zombie>& zombie) { return !zombie || !zombie->IsAlive(); });
    const int count = static_cast<int>(_zombies.size());
    const UI* ui = _ui.Get();
    const Slider* slider = ui != nullptr ? ui->consumeSlider.Get() : nullptr;
    const float wanted = slider != nullptr ? std::trunc(slider->Value()) : 0.0f;
    // Clamped as a float first, because converting a float outside the range of int is undefined.
    // With 5 zombies and the slider at 2.7, wanted is 2, so 2 are consumed and 3 carried. Without
    // a slider all are carried.
    const int consumed =
        std::clamp(static_cast<int>(std::clamp(wanted, 0.0f, static_cast<float>(count))), 0, count);

    _carryOverZombies = count - consumed;
    // Consuming comes before the health is read below, so that any health gained from it is
    // carried along. The indices are within range because consumed is at most count.
    for (int i = consumed - 1; i >= 0; --i) _zombies[static_cast<std::size_t>(i)]->Consume();
    if (const PlayerCharacter* player = _player.Get())
        _playerHealthAtEndOfPreviousLevel = player->CurrentHealth();

    const int active = SceneManager::GetActiveScene().buildIndex;
    // A scene outside the build list (loaded by file name) continues with the first level.
    const int next = active >= 0 ? active + 1 : 1;
    // With 4 scenes in the build list, level 2 leads to 3, while level 3 gives 4, which is past
    // the end and wraps to 1. Index 0 is never chosen here.
    if (next < SceneManager::sceneCountInBuildSettings()) {
        SceneManager::LoadScene(next);
    } else {
        Info("Finished last level, loading first level");
        SceneManager::LoadScene(1);
    }
}

void LevelController::LoseLevel() {
    Info("Level lost");
    // The loss screen's sting (the music ducks under it); a win's comes with the exit's burst.
    Audio::Play(SoundKind::Lose);
    Haptics::Vibrate(0.8f, 0.4f);
    if (PlayerCharacter* player = _player.Get()) player->SetEnabled(false);
    if (const UI* ui = _ui.Get()) {
        if (GameObject* screen = ui->lossScreen.Get()) screen->SetActive(true);
    }
    // With no value stored, the Start that follows a restart skips OverrideHealth and leaves the
    // player's own starting health.
    _playerHealthAtEndOfPreviousLevel.reset();
}

// The name also works for a scene outside the build list, which has no usable index.
void LevelController::RestartLevel() { SceneManager::LoadScene(SceneManager::GetActiveScene().name); }

// --- Fields --------------------------------------------------------------------------------

void LevelController::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("clearPercentageNeeded", clearPercentageNeeded);
    visitor.Field("killTextPrefix", killTextPrefix);
    visitor.Field("zombieTemplates", zombieTemplates);
    visitor.Field("carryOverZombieSpawnRadius", carryOverZombieSpawnRadius);
    visitor.Field("spawnZombieKey", spawnZombieKey);
}

}  // namespace Game
