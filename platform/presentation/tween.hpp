#pragma once
// Tweens: short, code-started animations of a transform value (a scale punch on a health bar, a
// looping local move of a prop), advanced by the running engine.
//
// Contract:
// - A tween advances once per frame, at the end of the frame (after deferred removals), by the
//   frame's scaled duration, so a 0.1 s tween started during a frame at 1/60 s has reached its
//   end after that frame and five more.
// - A tween ends when it reaches its end (finite loops), when it is completed or killed, when its
//   target object is destroyed, or when the engine shuts down. Handles of ended tweens read
//   inactive forever; they never alias a later tween.
// - `Complete` puts the target at the tween's final value at once and ends it: the start value
//   for a punch, the end position for a move (the position where the last loop would finish).
//   `Kill` ends it where it is. `Restart` puts an active tween back to its start value and time.
// - Starting a tween needs a running engine (std::logic_error otherwise).

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/math.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

class GameObject;
class TweenSystem;

enum class Ease : std::int32_t { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3, InOutSine = 4 };
std::span<const EnumEntry> DescribeEnum(Ease);
// Eased fraction for `t` in [0, 1] (clamped).
float ApplyEase(Ease ease, float t);

enum class LoopType : std::int32_t { Restart = 0, Yoyo = 1 };
std::span<const EnumEntry> DescribeEnum(LoopType);

class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    void Complete() const;
    void Kill() const;
    void Restart() const;
    // Seconds advanced in the current loop (0 when inactive).
    float Elapsed() const;

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
    friend class Tween;
    friend class TweenSystem;
    TweenHandle(std::uint32_t slot, std::uint64_t id) : _slot(slot), _id(id) {}

    std::uint32_t _slot = 0;
    std::uint64_t _id = 0;  // 0: refers to nothing
};

class Tween {
public:
    // Shakes the local scale around its current value: it swings out along `punch` and back,
    // `vibrato` half-swings over `duration`, each swing smaller than the last; `elasticity` in
    // [0, 1] scales the swings back past the start (0: only toward `punch`). Ends at the start
    // scale exactly.
    static TweenHandle PunchScale(GameObject& target, const Vector3& punch, float duration, int vibrato = 10,
                                  float elasticity = 1.0f);
    // The same swing on the local position (a recoil, a bump). Ends at the start position.
    static TweenHandle PunchPosition(GameObject& target, const Vector3& punch, float duration,
                                     int vibrato = 10, float elasticity = 1.0f);
    // Moves the local position from where it is to `endLocalPosition`. `loops`: 1 plays once,
    // n > 1 plays n legs, -1 loops forever; `Yoyo` runs every second leg backwards.
    static TweenHandle LocalMove(GameObject& target, const Vector3& endLocalPosition, float duration,
                                 Ease ease = Ease::Linear, int loops = 1,
                                 LoopType loopType = LoopType::Restart);

    // Tweens running in the current engine (0 without one).
    static std::size_t ActiveCount();
};

}  // namespace Platform
