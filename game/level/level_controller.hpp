#pragma once
// Runs one level: counts kills against a clear threshold, spawns the zombies carried over from
// the previous level around the player, shows the win or loss screen, and moves on to the next
// level (after the player chose how many zombies to consume for health), restarts the level, or
// wraps back to the first level after the last one.
//
// Each level scene holds one controller next to one player, one HUD (`UI`), the enemies, the
// zombies placed in the scene and an exit. Levels are the build list's scenes from index 1 up.
//
// Contract:
// - Creation: the newest controller becomes `Instance()`; when an older one still exists the
//   warning "LevelController already exists!" is logged.
// - Start: the HUD's win button is bound to `GoToNextLevel` and its loss button to
//   `RestartLevel`, both screens are hidden; every enemy in the scene is registered and the kills
//   needed are `clearPercentageNeeded` × enemies, truncated (0.5 of 9 needs 4); the kill text
//   reads "<prefix> 0/<needed>"; a carried health is restored exactly; the carried zombies spawn
//   one every 0.1 s, the first at once; the time scale goes back to 1.
// - Every registered enemy's death updates the kill text ("Kills: 3/4", counting on past the
//   threshold); the death that reaches the threshold raises `LevelCleared`, once per level.
// - `WinLevel` disables the player, collects the living zombies and shows the win screen with the
//   consume slider's maximum at their number. `GoToNextLevel` consumes the first `v` of them
//   (v = the slider's value, truncated, at most their number), carries the rest and the player's
//   health, and loads the next build index (after the last level: index 1, logging "Finished
//   last level, loading first level"). It acts once per level: a second call is ignored.
// - `LoseLevel` disables the player, shows the loss screen and drops the carried health; the
//   carried zombie count stays, so a restart brings the same horde back. `RestartLevel` reloads
//   the active scene by name.
// - `spawnZombieKey` pressed this frame spawns one zombie near the player.
// - The carried health and zombie count are process-wide: they survive scene loads and the
//   carried health is dropped when the app quits. `SetCarriedState` hands in a state kept from an
//   earlier run (the saved progress) before the level it belongs to is loaded.
// - `LevelStarted` is raised at the end of every level's start, after the carried health was
//   restored and before the carried zombies spawn, so that a listener sees the level as it begins.
//
// Feedback of its own: the level's music at start, the loss sting with the loss screen, and a
// vibration on every hit the player takes, on the win and on the loss.
//
// Information lines ("Need to kill 4 out of 9 enemies", "Spawning 3 zombies", "Level won", ...)
// go to the platform log under the tag "LevelController".

#include <optional>
#include <string>
#include <vector>

#include "framework/numbers/min_max.hpp"
#include "game/actors/level_flow.hpp"
#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "platform/core/event.hpp"
#include "platform/core/run_state.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class UI;

class LevelController : public Platform::Component, public ILevelFlow {
public:
    static constexpr std::string_view LOG_TAG = "LevelController";

    LevelController();
    ~LevelController() override;

    // --- Settings ------------------------------------------------------------------------------
    // Fraction in [0, 1] of the level's enemies that must die to clear it.
    float clearPercentageNeeded = 0.0f;
    std::string killTextPrefix = "Kills:";
    // Templates of spawned zombies; one is picked at random per spawn.
    std::vector<Platform::Ref<Zombie>> zombieTemplates;
    // Range of each horizontal offset (x and z, drawn independently) of a spawned zombie from
    // the player.
    Fennowcraft::MinMaxFloat carryOverZombieSpawnRadius{1.0f, 5.0f};
    Platform::Key spawnZombieKey = Platform::Key::P;

    // Raised once per level, when the kills reach the clear threshold.
    Platform::Event<> LevelCleared;

    // --- Process-wide state ----------------------------------------------------------------------
    // The current level's controller, or nullptr once it is gone.
    static LevelController* Instance();
    // Health to restore at the next level start (no value: full health).
    static std::optional<float> PlayerHealthAtEndOfPreviousLevel() {
        return _playerHealthAtEndOfPreviousLevel;
    }
    // Zombies to spawn at the next level start.
    static int CarryOverZombies() { return _carryOverZombies; }
    // Back to the state of a fresh run: no carried health, no carried zombies.
    static void ResetCarriedState();
    // The state the next level starts with (a negative zombie count is taken as 0).
    static void SetCarriedState(std::optional<float> health, int zombies);
    // Raised at every level start (see the contract); handlers read the carried state above and
    // the active scene. Process-wide, like the carried state.
    static Platform::Event<>& LevelStarted();

    // --- Operations ----------------------------------------------------------------------------
    void WinLevel();
    void LoseLevel() override;
    void GoToNextLevel();
    void RestartLevel();
    void SpawnZombieNearPlayer();

    // Enemies registered at the start and still alive.
    int EnemyCount() const { return static_cast<int>(_enemies.size()); }

    // --- Read-only run-time state (HUD, debugging, tests) ----------------------------------
    int TotalEnemies() const { return _totalEnemies; }
    int KillsNeeded() const { return _killsNeeded; }
    int Kills() const { return _totalEnemies - EnemyCount(); }
    bool IsCleared() const { return _cleared; }
    // The zombies collected at the win (empty before).
    const std::vector<Platform::Ref<Zombie>>& ZombiesAtWin() const { return _zombies; }

    // --- Engine hooks ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void EnemyDiedHandler(Damageable& dead);
    void SetKillText(int kills);
    Platform::Sequence SpawnCarriedZombies();
    Platform::Sequence EndLevel();

    // A new run starts with no controller, nothing carried and no level-start handlers.
    static void ResetRun();

    static inline Platform::Ref<LevelController> _instance;
    static inline std::optional<float> _playerHealthAtEndOfPreviousLevel;
    static inline int _carryOverZombies = 0;
    static const Platform::RunState::Reset RUN_RESET;

    Platform::Ref<UI> _ui;
    Platform::Ref<PlayerCharacter> _player;
    std::vector<Platform::Ref<Enemy>> _enemies;
    int _totalEnemies = 0;
    int _killsNeeded = 0;
    bool _cleared = false;
    bool _leaving = false;
    std::vector<Platform::Ref<Zombie>> _zombies;
    std::string _killText;
};

}  // namespace Game
