/*
 * Lets a component's settings describe a tween and play it through the `Tween` functions.
 * `Restart` does the work: it rewinds the tween it started while that is active, otherwise it
 * starts a new one from a remembered origin. The handle it stores is what `Complete`, `Kill` and
 * `OnDestroy` act on, and these do nothing once the tween has ended.
 */
#include "platform/presentation/tween_animation.hpp"

#include <array>

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::TweenAnimation, "TweenAnimation")

namespace Platform {

namespace {
constexpr std::array<EnumEntry, 3> ANIMATIONS{{{"PunchScale", 0}, {"PunchPosition", 1}, {"LocalMove", 2}}};
}  // namespace

std::span<const EnumEntry> DescribeEnum(TweenAnimationType) { return ANIMATIONS; }

// Falls back to the component's own object when no target is set or the reference yields none.
GameObject& TweenAnimation::Target() const {
    if (GameObject* chosen = target.Get()) return *chosen;
    return gameObject();
}

void TweenAnimation::Restart() {
    ++_restarts;
    // An active tween is only rewound and keeps the values it was started with; changed settings
    // apply when a new tween starts.
    if (_handle.IsActive()) {
        _handle.Restart();
        return;
    }
    GameObject& object = Target();
    Transform& placement = object.transform();
    const bool scales = animation == TweenAnimationType::PunchScale;
    // The origin is read once, at the first restart, and put back before later starts. A move from
    // 0 to 4 that has finished therefore runs from 0 again instead of from 4 to 4, and a punch
    // killed in mid-swing does not take the displaced value as its rest value.
    if (!_haveOrigin) {
        _origin = scales ? placement.localScale() : placement.localPosition();
        _haveOrigin = true;
    } else if (scales) {
        placement.SetLocalScale(_origin);
    } else {
        placement.SetLocalPosition(_origin);
    }
    switch (animation) {
        case TweenAnimationType::PunchScale:
            _handle = Tween::PunchScale(object, value, duration, vibrato, elasticity);
            break;
        case TweenAnimationType::PunchPosition:
            _handle = Tween::PunchPosition(object, value, duration, vibrato, elasticity);
            break;
        case TweenAnimationType::LocalMove:
            _handle = Tween::LocalMove(object, value, duration, ease, loops, loopType);
            break;
    }
}

void TweenAnimation::Complete() { _handle.Complete(); }

void TweenAnimation::Kill() { _handle.Kill(); }

void TweenAnimation::Start() {
    if (playOnStart) Restart();
}

// The target may be another object that lives on, and the tween would otherwise keep moving it
// after this component is gone.
void TweenAnimation::OnDestroy() { _handle.Kill(); }

void TweenAnimation::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("animation", animation);
    visitor.Field("target", target);
    visitor.Field("value", value);
    visitor.Field("duration", duration);
    visitor.Field("vibrato", vibrato);
    visitor.Field("elasticity", elasticity);
    visitor.Field("ease", ease);
    visitor.Field("loops", loops);
    visitor.Field("loopType", loopType);
    visitor.Field("playOnStart", playOnStart);
}

}  // namespace Platform
