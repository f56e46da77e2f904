#pragma once
// A feedback set: a designer-authored bundle of game-feel effects (a colour flash, a scale punch,
// a shake, a particle burst, the removal of an object) that game code plays, stops and resets as
// one.
//
// Contract:
// - `Play` starts every effect from the beginning; if the set was playing, its targets are first
//   put back as they were. Each effect runs from `delay` for `duration` seconds; the set stops by
//   itself after its longest effect.
// - `Stop` ends playback and puts every target back. `Reset` puts every target back and rewinds
//   to the start without changing whether the set plays.
// - Scale punches and shakes add an offset to the target's local scale or position and "put
//   back" removes exactly that offset, so sets (and tweens) acting on one object at once
//   compose; flashes simply end.
// - Counters and the recent command history (oldest first, the last `HISTORY_SIZE` commands)
//   let tests see what was called and in which order.
// - Time is the engine's scaled game time unless `useUnscaledTime` is set. Effects never touch
//   the shared random source: shakes are deterministic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

class GameObject;

// Destroy removes its target object (at the end of the frame in which the effect starts): a
// death feedback that clears the body away once its flash has shown.
enum class FeedbackEffectType : std::int32_t {
    Flash = 0,
    ScalePunch = 1,
    Shake = 2,
    Particle = 3,
    Destroy = 4
};
std::span<const EnumEntry> DescribeEnum(FeedbackEffectType);

struct FeedbackEffect {
    FeedbackEffectType type = FeedbackEffectType::Flash;
    // The object the effect acts on; none means the feedback set's own object.
    Ref<GameObject> target;
    float delay = 0.0f;
    float duration = 0.2f;
    // Flash: strength of the tint (0..1). Shake: amplitude in units. Scale punch: factor on `punch`.
    float intensity = 1.0f;
    Color color = Color::White();
    Vector3 punch{0.25f, 0.25f, 0.25f};
    // Shake oscillations per second.
    float frequency = 25.0f;
    // Played when the effect starts (Particle effects).
    Ref<ParticleEffect> particle;

    void VisitFields(FieldVisitor& visitor);
};

enum class FeedbackCommand : std::uint8_t { Play, Stop, Reset };

class FeedbackSet : public Component {
public:
    static constexpr std::size_t HISTORY_SIZE = 16;

    // --- Settings ------------------------------------------------------------------------------
    std::vector<FeedbackEffect> effects;
    bool useUnscaledTime = false;

    FeedbackSet();

    void Play();
    void Stop();
    void Reset();

    bool IsPlaying() const { return _playing; }
    float Elapsed() const { return _elapsed; }
    // Longest delay + duration over the effects.
    float TotalDuration() const;
    int PlayCount() const { return _plays; }
    int StopCount() const { return _stops; }
    int ResetCount() const { return _resets; }
    // The most recent commands, oldest first (at most HISTORY_SIZE).
    std::vector<FeedbackCommand> RecentCommands() const;

    // Strength in [0, 1] of effect `index` right now: 0 outside its window or when stopped,
    // falling linearly from 1 to 0 over its duration.
    float EffectWeight(std::size_t index) const;
    // The strongest running flash: its colour and strength (strength 0 when none runs).
    Color FlashColor() const;
    float FlashAmount() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    struct Applied {
        Ref<GameObject> target;
        Vector3 offset{};  // what the effect currently adds to the target
        bool captured = false;
        bool started = false;
    };

    // Playing state and the Update loop's view of it change together.
    void SetPlaying(bool playing);
    void Record(FeedbackCommand command);
    void RestoreTargets();
    void ApplyEffects();
    GameObject* TargetOf(const FeedbackEffect& effect) const;

    // One per effect: sized at creation (a first play in the middle of a fight allocates
    // nothing), and again when playing if effects were added since.
    std::vector<Applied> _applied;
    std::array<FeedbackCommand, HISTORY_SIZE> _history{};
    std::size_t _historyCount = 0;  // total commands recorded
    float _elapsed = 0.0f;
    int _plays = 0;
    int _stops = 0;
    int _resets = 0;
    bool _playing = false;
};

}  // namespace Platform
