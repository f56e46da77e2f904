#include "platform/presentation/tween_animation.hpp"

#include <array>

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::TweenAnimation, "TweenAnimation")

namespace Platform {

namespace {
constexpr std::array<EnumEntry, 3> kAnimations{{{"PunchScale", 0}, {"PunchPosition", 1}, {"LocalMove", 2}}};
}  // namespace

std::span<const EnumEntry> DescribeEnum(TweenAnimationType) { return kAnimations; }

GameObject& TweenAnimation::Target() const {
    if (GameObject* chosen = target.Get()) return *chosen;
    return gameObject();
}

void TweenAnimation::Restart() {
    ++restarts_;
    if (handle_.IsActive()) {
        handle_.Restart();
        return;
    }
    GameObject& object = Target();
    Transform& placement = object.transform();
    const bool scales = animation == TweenAnimationType::PunchScale;
    if (!haveOrigin_) {
        origin_ = scales ? placement.localScale() : placement.localPosition();
        haveOrigin_ = true;
    } else if (scales) {
        placement.SetLocalScale(origin_);
    } else {
        placement.SetLocalPosition(origin_);
    }
    switch (animation) {
        case TweenAnimationType::PunchScale:
            handle_ = Tween::PunchScale(object, value, duration, vibrato, elasticity);
            break;
        case TweenAnimationType::PunchPosition:
            handle_ = Tween::PunchPosition(object, value, duration, vibrato, elasticity);
            break;
        case TweenAnimationType::LocalMove:
            handle_ = Tween::LocalMove(object, value, duration, ease, loops, loopType);
            break;
    }
}

void TweenAnimation::Complete() { handle_.Complete(); }

void TweenAnimation::Kill() { handle_.Kill(); }

void TweenAnimation::Start() {
    if (playOnStart) Restart();
}

void TweenAnimation::OnDestroy() { handle_.Kill(); }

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
