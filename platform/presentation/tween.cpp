/*
 * Runs timed changes of an object's local scale or position. The `Tween` functions capture the
 * start value in a `TweenState` and hand it to the running engine's `TweenSystem`, which stores it
 * in a reusable slot and returns a handle of slot and id. At each frame end the system advances
 * the used slots, then writes an in-between value or finishes the tween. Handles hold no pointer:
 * each call looks the slot up again and does nothing, or reports inactive, when the id no longer
 * matches.
 */
#include "platform/presentation/tween.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/time.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace Platform {

namespace Detail {

enum class TweenKind : std::uint8_t { PunchScale, PunchPosition, LocalMove };

// A default-constructed state is a free slot, because its id is 0; ending a tween relies on this.
struct TweenState {
    std::uint64_t id = 0;  // 0: free slot
    TweenKind kind = TweenKind::PunchScale;
    Ref<GameObject> target;
    Vector3 from{};
    Vector3 to{};  // punch vector, or the end position
    float duration = 0.0f;
    float elapsed = 0.0f;
    int vibrato = 10;
    float elasticity = 1.0f;
    Ease ease = Ease::Linear;
    int loops = 1;      // -1: forever
    int loopIndex = 0;  // legs completed
    LoopType loopType = LoopType::Restart;
};

}  // namespace Detail

using Detail::TweenKind;
using Detail::TweenState;

namespace {

constexpr std::array<EnumEntry, 5> EASES{
    {{"Linear", 0}, {"InQuad", 1}, {"OutQuad", 2}, {"InOutQuad", 3}, {"InOutSine", 4}}};
constexpr std::array<EnumEntry, 2> LOOP_TYPES{{{"Restart", 0}, {"Yoyo", 1}}};

// Frame durations are summed in float: a leg that is this close to its end counts as ended, so
// that a 0.1 s tween at 1/60 s frames ends after exactly six frames.
constexpr float TIME_TOLERANCE = 1e-5f;

// Global so that handles stay unique across engines.
std::uint64_t nextTweenId = 1;

// The sine makes `vibrato` half-swings, and the factor (1 - fraction) shrinks them towards the
// end. With vibrato 10 and elasticity 0.5, fraction 0.05 is the first peak: 1 * 0.95 = 0.95 of the
// punch. Fraction 0.15 is the first swing back: -1 * 0.5 * 0.85 = -0.425 of it. Both ends return
// exact zero, free of sine rounding.
Vector3 PunchOffset(const TweenState& t, float fraction) {
    if (fraction <= 0.0f || fraction >= 1.0f) return Math::ZERO;
    const float phase = Math::PI * static_cast<float>(std::max(1, t.vibrato)) * fraction;
    float wave = std::sin(phase);
    if (wave < 0.0f) wave *= Math::Clamp01(t.elasticity);
    return t.to * (wave * (1.0f - fraction));
}

}  // namespace

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// Frees the slot in place rather than erasing it, so the slot numbers held by other handles stay
// valid. The target is left as it is.
void TweenSystem::End(TweenState& state) { state = TweenState{}; }

// Takes the first free slot, or appends one. The fresh id is what keeps a handle to the slot's
// former tween from matching the new one. Appending can reallocate the vector, so a pointer from
// `Find` must not be kept across this call.
TweenHandle TweenSystem::Add(TweenState state) {
    state.id = nextTweenId++;
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i].id == 0) {
            _tweens[i] = state;
            return {static_cast<std::uint32_t>(i), state.id};
        }
    }
    _tweens.push_back(state);
    return {static_cast<std::uint32_t>(_tweens.size() - 1), state.id};
}

TweenState* TweenSystem::Find(std::uint32_t slot, std::uint64_t id) {
    // Free slots carry id 0, so without the first test a default handle (slot 0, id 0) would match
    // a free slot 0.
    if (id == 0 || slot >= _tweens.size() || _tweens[slot].id != id) return nullptr;
    return &_tweens[slot];
}

void TweenSystem::Apply(TweenState& state) const {
    GameObject* target = state.target.Get();
    if (target == nullptr) return;
    // A zero duration counts as already at the end, which also avoids dividing by zero.
    const float fraction = state.duration > 0.0f ? Math::Clamp01(state.elapsed / state.duration) : 1.0f;
    switch (state.kind) {
        case TweenKind::PunchScale:
            target->transform().SetLocalScale(state.from + PunchOffset(state, fraction));
            break;
        case TweenKind::PunchPosition:
            target->transform().SetLocalPosition(state.from + PunchOffset(state, fraction));
            break;
        case TweenKind::LocalMove: {
            // Odd legs of a yoyo swap the end points, while the easing still runs forward. Moving
            // from 0 to 4 with InQuad, half-way is eased to 0.25: position 1 on leg 0, position 3
            // on leg 1.
            const bool backwards = state.loopType == LoopType::Yoyo && state.loopIndex % 2 == 1;
            const float eased = ApplyEase(state.ease, fraction);
            const Vector3& a = backwards ? state.to : state.from;
            const Vector3& b = backwards ? state.from : state.to;
            target->transform().SetLocalPosition(Math::LerpUnclamped(a, b, eased));
            break;
        }
    }
}

// Writes the stored end value itself instead of a computed one, so no rounding remains on the
// target. Two yoyo legs end at `from`, three at `to`; an endless move completes at `to`. `End` has
// to come last, since it wipes the values and the target read here.
void TweenSystem::Finish(TweenState& state) {
    if (GameObject* target = state.target.Get()) {
        if (state.kind == TweenKind::PunchScale) {
            target->transform().SetLocalScale(state.from);
        } else if (state.kind == TweenKind::PunchPosition) {
            target->transform().SetLocalPosition(state.from);
        } else {
            // Where the last leg ends: yoyo loops with an even leg count come back to the start.
            const bool endsAtStart =
                state.loopType == LoopType::Yoyo && state.loops > 0 && state.loops % 2 == 0;
            target->transform().SetLocalPosition(endsAtStart ? state.from : state.to);
        }
    }
    End(state);
}

std::size_t TweenSystem::ActiveCount() const {
    std::size_t count = 0;
    for (const TweenState& t : _tweens) count += t.id != 0 ? 1u : 0u;
    return count;
}

void TweenSystem::OnFrameEnd() {
    const float dt = Time::deltaTime();
    for (TweenState& t : _tweens) {
        if (t.id == 0) continue;
        // The target object is gone, so there is nothing to write to; only the slot is released.
        if (!t.target) {
            End(t);
            continue;
        }
        // With a zero duration, an endless tween would never leave the while loop below.
        if (t.duration <= 0.0f) {
            Finish(t);  // nothing to animate, also for endless loops
            continue;
        }
        t.elapsed += dt;
        auto legDone = [&t] { return t.elapsed >= t.duration - TIME_TOLERANCE; };
        auto lastLeg = [&t] { return t.loops >= 0 && t.loopIndex + 1 >= t.loops; };
        // One long frame may complete several legs, and the surplus time carries over: elapsed
        // 0.25 with duration 0.1 completes two legs and leaves 0.05. The last leg is not consumed
        // here, so a leg still done after the loop means the whole tween is over.
        while (legDone() && !lastLeg()) {
            // A leg accepted slightly early by the tolerance would leave a tiny negative time; it
            // is raised to 0.
            t.elapsed = std::max(0.0f, t.elapsed - t.duration);
            ++t.loopIndex;
        }
        if (legDone()) {
            Finish(t);
        } else {
            Apply(t);
        }
    }
}

namespace {

// For handles and counts, which may be used when no engine runs: null then means "nothing active"
// instead of an error.
TweenSystem* CurrentSystem() {
    Engine* engine = Engine::TryCurrent();
    return engine != nullptr ? engine->GetSystem<TweenSystem>() : nullptr;
}

// For starting tweens, where a missing engine or system has to be reported because the tween could
// not run.
TweenSystem& RequireSystem() {
    Engine* engine = Engine::TryCurrent();
    if (engine == nullptr) throw std::logic_error("Tween: no engine is running");
    TweenSystem* system = engine->System<TweenSystem>();
    if (system == nullptr) throw std::logic_error("Tween: the engine lists no TweenSystem");
    return *system;
}

}  // namespace

std::span<const EnumEntry> DescribeEnum(Ease) { return EASES; }
std::span<const EnumEntry> DescribeEnum(LoopType) { return LOOP_TYPES; }

float ApplyEase(Ease ease, float t) {
    t = Math::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 2 *
            // 0.0625 = 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(Math::PI * t);
    }
    // Reached only by a value outside the enum, which then behaves as linear.
    return t;
}

bool TweenHandle::IsActive() const {
    TweenSystem* system = CurrentSystem();
    return system != nullptr && system->Find(_slot, _id) != nullptr;
}

void TweenHandle::Complete() const {
    if (TweenSystem* system = CurrentSystem()) {
        if (TweenState* state = system->Find(_slot, _id)) system->Finish(*state);
    }
}

void TweenHandle::Kill() const {
    if (TweenSystem* system = CurrentSystem()) {
        if (TweenState* state = system->Find(_slot, _id)) system->End(*state);
    }
}

void TweenHandle::Restart() const {
    if (TweenSystem* system = CurrentSystem()) {
        if (TweenState* state = system->Find(_slot, _id)) {
            // Both resets must precede `Apply`: a yoyo left on an odd leg would otherwise put the
            // target at `to`. The stored `from` is kept, not read again from the target.
            state->elapsed = 0.0f;
            state->loopIndex = 0;
            system->Apply(*state);
        }
    }
}

float TweenHandle::Elapsed() const {
    TweenSystem* system = CurrentSystem();
    const TweenState* state = system != nullptr ? system->Find(_slot, _id) : nullptr;
    return state != nullptr ? state->elapsed : 0.0f;
}

namespace {

// A punch swings about where the target is now: `from` is its current local scale or position.
TweenHandle Punch(TweenKind kind, GameObject& target, const Vector3& from, const Vector3& punch,
                  float duration, int vibrato, float elasticity) {
    TweenState state;
    state.kind = kind;
    state.target = Ref<GameObject>(target);
    state.from = from;
    state.to = punch;
    state.duration = std::max(0.0f, duration);
    state.vibrato = vibrato;
    state.elasticity = elasticity;
    // Nothing has been written to the target yet, so a throw here leaves it unchanged; its first
    // swing shows at the next frame end.
    return RequireSystem().Add(state);
}

}  // namespace

TweenHandle Tween::PunchScale(GameObject& target, const Vector3& punch, float duration, int vibrato,
                              float elasticity) {
    return Punch(TweenKind::PunchScale, target, target.transform().localScale(), punch, duration, vibrato,
                 elasticity);
}

TweenHandle Tween::PunchPosition(GameObject& target, const Vector3& punch, float duration, int vibrato,
                                 float elasticity) {
    return Punch(TweenKind::PunchPosition, target, target.transform().localPosition(), punch, duration,
                 vibrato, elasticity);
}

TweenHandle Tween::LocalMove(GameObject& target, const Vector3& endLocalPosition, float duration, Ease ease,
                             int loops, LoopType loopType) {
    TweenState state;
    state.kind = TweenKind::LocalMove;
    state.target = Ref<GameObject>(target);
    state.from = target.transform().localPosition();
    state.to = endLocalPosition;
    state.duration = std::max(0.0f, duration);
    state.ease = ease;
    // Any negative count becomes -1, the endless mark, and 0 becomes a single leg.
    state.loops = loops < 0 ? -1 : std::max(1, loops);
    state.loopType = loopType;
    return RequireSystem().Add(state);
}

std::size_t Tween::ActiveCount() {
    TweenSystem* system = CurrentSystem();
    return system != nullptr ? system->ActiveCount() : 0;
}

}  // namespace Platform
