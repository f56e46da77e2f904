#pragma once
// A tween authored as editor data on an object (a gun's recoil, a bump), started by game code
// with `Restart` or by itself at the start.
//
// Contract:
// - `Restart` plays the tween from its beginning: a running one is rewound to its start value and
//   time, an ended one starts again from the value it started from the first time (so repeated
//   restarts never drift, also for a local move).
// - `target` none animates the component's own object.
// - Destroying the component ends its tween where it is.

#include <cstdint>
#include <span>

#include "platform/core/math.hpp"
#include "platform/presentation/tween.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {

enum class TweenAnimationType : std::int32_t { PunchScale = 0, PunchPosition = 1, LocalMove = 2 };
std::span<const EnumEntry> DescribeEnum(TweenAnimationType);

class TweenAnimation : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    TweenAnimationType animation = TweenAnimationType::PunchScale;
    Ref<GameObject> target;
    // The punch vector, or the end local position of a local move.
    Vector3 value{0.2f, 0.2f, 0.2f};
    float duration = 0.2f;
    // Punches: half-swings over the duration, and how far they swing back past the start.
    std::int32_t vibrato = 10;
    float elasticity = 1.0f;
    // Local moves.
    Ease ease = Ease::Linear;
    std::int32_t loops = 1;
    LoopType loopType = LoopType::Restart;
    bool playOnStart = false;

    void Restart();
    // Jumps to the end and stops (see Tween's `Complete`).
    void Complete();
    // Stops where it is.
    void Kill();
    bool IsPlaying() const { return _handle.IsActive(); }
    // `Restart` calls since creation.
    int RestartCount() const { return _restarts; }

    void Start() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    GameObject& Target() const;

    TweenHandle _handle;
    Vector3 _origin{0.0f, 0.0f, 0.0f};  // the animated value when the tween first started
    bool _haveOrigin = false;
    int _restarts = 0;
};

}  // namespace Platform
