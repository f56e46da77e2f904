/*
 * Plays a list of timed effects against one clock, `_elapsed`. `Play` rewinds the clock and
 * applies the effects at once, then each `Update` advances it and applies them again until the
 * longest has ended. Transform effects keep a record in `_applied` of the offset they currently
 * add, which every way of ending playback takes off again. Flashes change no object: their colour
 * and strength are worked out from the clock when asked for.
 */
#include "platform/presentation/feedback_set.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::FeedbackSet, "FeedbackSet")

namespace Platform {

namespace {

constexpr std::array<EnumEntry, 5> EFFECT_TYPES{
    {{"Flash", 0}, {"ScalePunch", 1}, {"Shake", 2}, {"Particle", 3}, {"Destroy", 4}}};

bool MovesTransform(FeedbackEffectType type) {
    return type == FeedbackEffectType::ScalePunch || type == FeedbackEffectType::Shake;
}

}  // namespace

std::span<const EnumEntry> DescribeEnum(FeedbackEffectType) { return EFFECT_TYPES; }

void FeedbackEffect::VisitFields(FieldVisitor& visitor) {
    visitor.Field("type", type);
    visitor.Field("target", target);
    visitor.Field("delay", delay);
    visitor.Field("duration", duration);
    visitor.Field("intensity", intensity);
    visitor.Field("color", color);
    visitor.Field("punch", punch);
    visitor.Field("frequency", frequency);
    visitor.Field("particle", particle);
}

// Sets in a scene mostly wait to be played: the frame loop need not look at them meanwhile.
FeedbackSet::FeedbackSet() { SetUpdateIdle(true); }

// The idle mark is always the opposite of `_playing`; changing the flag alone could leave a
// playing set without updates.
void FeedbackSet::SetPlaying(bool playing) {
    _playing = playing;
    SetUpdateIdle(!playing);
}

void FeedbackSet::Record(FeedbackCommand command) {
    // Ring buffer: the 17th command (count 16) lands in slot 0, over the oldest.
    _history[_historyCount % HISTORY_SIZE] = command;
    ++_historyCount;
}

std::vector<FeedbackCommand> FeedbackSet::RecentCommands() const {
    const std::size_t count = std::min(_historyCount, HISTORY_SIZE);
    std::vector<FeedbackCommand> out;
    out.reserve(count);
    // With 18 commands recorded, i runs from 2 to 17 and reads slots 2 to 15, then 0 and 1.
    for (std::size_t i = _historyCount - count; i < _historyCount; ++i)
        out.push_back(_history[i % HISTORY_SIZE]);
    return out;
}

GameObject* FeedbackSet::TargetOf(const FeedbackEffect& effect) const {
    if (GameObject* target = effect.target.Get()) return target;
    return &gameObject();
}

float FeedbackSet::TotalDuration() const {
    float total = 0.0f;
    // A negative duration counts as 0. Without effects the total is 0, so the set ends at its
    // first update.
    for (const FeedbackEffect& e : effects) total = std::max(total, e.delay + std::max(0.0f, e.duration));
    return total;
}

namespace {

// Transform effects add an offset to the local scale or position and take exactly that offset
// away again, so that several sets (or a tween) acting on one object at once compose instead of
// restoring each other's intermediate values.
void Shift(GameObject& target, FeedbackEffectType type, const Vector3& delta) {
    Transform& t = target.transform();
    if (type == FeedbackEffectType::ScalePunch) {
        t.SetLocalScale(t.localScale() + delta);
    } else {
        t.SetLocalPosition(t.localPosition() + delta);
    }
}

}  // namespace

void FeedbackSet::RestoreTargets() {
    // Bounded by both sizes, since the effect list can change after the records were made.
    for (std::size_t i = 0; i < _applied.size() && i < effects.size(); ++i) {
        Applied& a = _applied[i];
        if (a.captured) {
            if (GameObject* target = a.target.Get()) Shift(*target, effects[i].type, -a.offset);
        }
        // Clearing the record also clears `started`, which lets the effect begin again on the next
        // pass.
        a = Applied{};
    }
}

void FeedbackSet::ApplyEffects() {
    if (_applied.size() < effects.size()) _applied.resize(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const FeedbackEffect& e = effects[i];
        Applied& a = _applied[i];
        const float local = _elapsed - e.delay;
        if (local < 0.0f) continue;
        if (!a.started) {
            a.started = true;
            if (MovesTransform(e.type)) {
                // The target is fixed at the start, so the offset later comes off the object it
                // was put on, even if the effect's target has been changed since.
                a.target = Ref<GameObject>(TargetOf(e));
                a.offset = Math::ZERO;
                a.captured = true;
            } else if (e.type == FeedbackEffectType::Particle) {
                if (ParticleEffect* particle = e.particle.Get()) particle->Play();
            } else if (e.type == FeedbackEffectType::Destroy) {
                if (GameObject* target = TargetOf(e); target != nullptr && !target->IsTemplate())
                    Destroy(*target);
            }
        }
        // Flash, particle and destroy effects are never captured, so their work ends here, after
        // the one-time start above.
        if (!a.captured) continue;
        GameObject* target = a.target.Get();
        if (target == nullptr) {
            a.captured = false;
            continue;
        }
        // Without a positive duration the effect counts as finished at once and adds no offset.
        const float progress = e.duration > 0.0f ? local / e.duration : 1.0f;
        Vector3 offset = Math::ZERO;
        if (progress < 1.0f) {
            const float decay = 1.0f - progress;
            if (e.type == FeedbackEffectType::ScalePunch) {
                // Three half waves under a linear fade: out, in, out. With punch 0.25 and
                // intensity 1, the offset is about 0.21 at progress 1/6 and -0.125 at 1/2.
                offset = e.punch * (e.intensity * std::sin(3.0f * Math::PI * progress) * decay);
            } else {
                // The y axis swings 1.37 times as fast as x and starts at another phase, so the
                // motion doesn't stay on one line. It depends only on the effect's own time, so
                // each play repeats it.
                const float phase = 2.0f * Math::PI * e.frequency * local;
                offset =
                    Vector3{std::sin(phase), std::sin(phase * 1.37f + 1.1f), 0.0f} * (e.intensity * decay);
            }
        }
        // Only the change since the last pass is applied: going from 0.2 to 0.15 shifts by -0.05.
        // Whatever else moved the target in between is kept.
        Shift(*target, e.type, offset - a.offset);
        a.offset = offset;
        // The offset is zero by now, so the shift above has removed the rest. `started` stays set,
        // which keeps the effect from beginning again in this run.
        if (progress >= 1.0f) a.captured = false;
    }
}

void FeedbackSet::Awake() { _applied.resize(effects.size()); }

void FeedbackSet::Play() {
    Record(FeedbackCommand::Play);
    ++_plays;
    // Has to precede `ApplyEffects`: it removes old offsets and clears the start marks, without
    // which effects already started would not start again. Effects without a delay then begin
    // within this call.
    RestoreTargets();
    _elapsed = 0.0f;
    SetPlaying(true);
    ApplyEffects();
}

void FeedbackSet::Stop() {
    Record(FeedbackCommand::Stop);
    ++_stops;
    RestoreTargets();
    SetPlaying(false);
}

// A playing set starts its effects over, particles included, at its next update; a stopped one
// stays stopped.
void FeedbackSet::Reset() {
    Record(FeedbackCommand::Reset);
    ++_resets;
    RestoreTargets();
    _elapsed = 0.0f;
}

float FeedbackSet::EffectWeight(std::size_t index) const {
    if (!_playing || index >= effects.size()) return 0.0f;
    const FeedbackEffect& e = effects[index];
    const float local = _elapsed - e.delay;
    if (local < 0.0f) return 0.0f;
    if (!(e.duration > 0.0f)) return 0.0f;
    const float progress = local / e.duration;
    // With delay 0.1, duration 0.2 and 0.15 elapsed, progress is 0.25 and the weight 0.75.
    return progress >= 1.0f ? 0.0f : 1.0f - progress;
}

Color FeedbackSet::FlashColor() const {
    Color best = Color::Clear();
    float strongest = 0.0f;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].type != FeedbackEffectType::Flash) continue;
        const float amount = EffectWeight(i) * effects[i].intensity;
        // Strictly greater, so the earlier of two equal flashes wins and a zero-strength one
        // leaves the colour clear.
        if (amount > strongest) {
            strongest = amount;
            best = effects[i].color;
        }
    }
    return best;
}

float FeedbackSet::FlashAmount() const {
    float strongest = 0.0f;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].type == FeedbackEffectType::Flash) {
            strongest = std::max(strongest, EffectWeight(i) * Math::Clamp01(effects[i].intensity));
        }
    }
    return strongest;
}

void FeedbackSet::Update() {
    if (!_playing) return;
    _elapsed += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Applied before the end check, so a long frame that jumps past the whole set still starts its
    // delayed effects.
    ApplyEffects();
    if (_elapsed >= TotalDuration()) {
        RestoreTargets();
        SetPlaying(false);
    }
}

// Ends playback like `Stop`, but records no command and leaves the stop count alone.
void FeedbackSet::OnDisable() {
    RestoreTargets();
    SetPlaying(false);
}

void FeedbackSet::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("effects", effects);
    visitor.Field("useUnscaledTime", useUnscaledTime);
}

}  // namespace Platform
