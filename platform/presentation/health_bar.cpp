#include "platform/presentation/health_bar.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::HealthBar, "HealthBar")

namespace Platform {

void HealthBar::UpdateBar(float value, float min, float max, bool show) {
    value_ = value;
    min_ = min;
    max_ = max;
    show_ = show;
    ++updates_;
}

float HealthBar::Fraction() const {
    if (!(max_ > min_)) return 0.0f;
    return Math::Clamp01((value_ - min_) / (max_ - min_));
}

bool HealthBar::IsShown() const { return show_ && !(hideAtZero && value_ <= min_); }

void HealthBar::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("hideAtZero", hideAtZero);
    visitor.Field("fillColor", fillColor);
    visitor.Field("backgroundColor", backgroundColor);
    visitor.Field("size", size);
    visitor.Field("offset", offset);
}

}  // namespace Platform
