#pragma once
// The autoplay bot: plays the real game through the same input and UI a person uses, so that a
// headless run goes from boot through the levels without anyone at the screen.
//
// What it does, decided once per frame after the frame's work (its input reaches the next
// frame's poll, like a person's):
// - consent popup shown: after `reactionSeconds` it taps the popup's continue button;
// - in a level: steers the leader with the on-screen joystick's direction injection, first
//   toward the nearest living enemy (while the level is not cleared, the leader is healthy and
//   the hunt has lasted less than `huntSeconds`), then toward the exit; it feels ahead with
//   sphere sweeps against the blocking layers and turns aside or backs off when stuck;
// - taps (a lifted finger, outside the stick's area and every button) to fire the abilities when
//   an enemy is close;
// - paused (the window lost focus): resumes through the pause screen's button;
// - win screen: drags the consume slider to the number of zombies that heals the leader fully
//   (never more than there are) and taps the screen's button; loss screen: taps its button.
// It never calls game operations: it reads the scene (positions, health, which screen shows)
// and acts through `Input` taps and drags and `Joystick::SetDirection`. It looks the scene over
// four times a second (finding the popup, the HUD, the leader, the exit, the stick and the
// enemies) and maps a level once when it starts (again when it gets stuck): a developer tool,
// it does not keep to the game's no-allocation rule for steady frames.
//
// It stops (asks the engine to quit) once it has won `levelsToWin` levels and the level after
// the last win has started; 0 means every level of the build once, so the run wraps to the
// first level before it ends. Its random choices use its own generator: the game's shared
// random source is untouched.
//
// Log lines (platform log, tag "Autoplay") report the consent press, every win and loss and the
// end, e.g. "Autoplay: won level 2 \"Level2\" (consumed 1 of 3 zombies)".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/core/random.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene.hpp"

namespace Platform {
class Button;
class Slider;
}  // namespace Platform

namespace Game {

class Enemy;
class PlayerCharacter;

struct AutoplayOptions {
    // Levels to win before quitting; 0: every level of the build once.
    int levelsToWin = 0;
    // Unscaled seconds between seeing a popup or screen and acting on it.
    float reactionSeconds = 0.5f;
    // Longest hunt for enemies per level attempt before heading for the exit.
    float huntSeconds = 40.0f;
    // Below this fraction of its maximum health the leader heads for the exit.
    float retreatHealthFraction = 0.35f;
    // Ability taps when an enemy is this close (world units), at most one per `tapInterval` s.
    float tapRange = 3.5f;
    float tapInterval = 0.6f;
    std::uint64_t seed = 0xb07b07ULL;
};

class AutoplayBot : public Platform::EngineSystem {
public:
    static constexpr std::string_view LOG_TAG = "Autoplay";

    explicit AutoplayBot(AutoplayOptions options = {});
    ~AutoplayBot() override;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    void OnSceneLoaded(const Platform::Scene& loaded) override;
    void OnFrameEnd() override;

    int LevelsWon() const { return _levelsWon; }
    int LevelsLost() const { return _levelsLost; }
    bool ConsentPressed() const { return _consentPressed; }
    // The goal is reached and quit was requested.
    bool Finished() const { return _finished; }
    // One line: levels won and lost, consent, whether the goal was reached, where the run ended.
    std::string Summary() const;

private:
    enum class Phase { Hunt, Exit };
    struct Level;
    // The finger the slider drag uses (taps take the lowest free one).
    static constexpr int DRAG_FINGER = 0;

    void LookAround(float now);
    void HandleConsent(float now);
    // True while the game is paused (the bot then resumes it).
    bool HandlePause();
    // True while a win or loss screen is shown (the bot then only works the screen).
    bool HandleScreens(float now);
    void DragSlider(const Platform::Slider& slider);
    bool TapButton(const Platform::Button& button);
    void Steer(float now);
    void BuildMap(const PlayerCharacter& player, Platform::Vector3 exitPosition);
    const Enemy* ChooseEnemy(Platform::Vector3 leader, float now);
    void TapForAbilities(float now, const PlayerCharacter& player);
    void SetStick(Platform::Vector2 direction);
    void ResetLevelState(float now);
    int RequiredLevels() const;

    AutoplayOptions _options;
    Platform::RandomGenerator _random;
    std::unique_ptr<Level> _level;
    Platform::Scene _scene;
    int _requiredLevels = 1;

    // Consent.
    float _popupSeenAt = -1.0f;
    bool _consentPressed = false;

    // The level attempt in play.
    Phase _phase = Phase::Hunt;
    float _levelStartedAt = 0.0f;
    float _lastTapAt = -1.0e9f;
    float _lastProgressAt = 0.0f;
    Platform::Vector3 _lastProgressPosition{0.0f, 0.0f, 0.0f};
    float _detourUntil = -1.0f;
    Platform::Vector2 _detour{0.0f, 0.0f};
    int _detourSide = 1;
    int _lossesHere = 0;
    std::string _lastScene;

    // The win or loss screen in view: seen at, the slider drag's stage (0 choose, 1 finger down,
    // 2 finger up, 3 press the button), done.
    float _screenSeenAt = -1.0f;
    int _dragStage = 0;
    int _consumeChosen = 0;
    int _zombiesAtWin = 0;
    bool _screenHandled = false;

    int _levelsWon = 0;
    int _levelsLost = 0;
    float _quitAt = -1.0f;
    bool _finished = false;
};

}  // namespace Game
