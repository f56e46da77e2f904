/*
 * Holds the reading a health bar displays and derives its filled part and visibility from it on
 * request. Of this class's own fields only the settings are visited; the reading is not.
 */
#include "platform/presentation/health_bar.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::HealthBar, "HealthBar")

namespace Platform {

void HealthBar::UpdateBar(float value, float min, float max, bool show) {
    _value = value;
    _min = min;
    _max = max;
    _show = show;
    ++_updates;
}

float HealthBar::Fraction() const {
    // The negated test also catches NaN bounds. A value of 45 in [20, 120] gives 25 / 100 = 0.25.
    if (!(_max > _min)) return 0.0f;
    return Math::Clamp01((_value - _min) / (_max - _min));
}

bool HealthBar::IsShown() const { return _show && !(hideAtZero && _value <= _min); }

void HealthBar::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("hideAtZero", hideAtZero);
    visitor.Field("fillColor", fillColor);
    visitor.Field("backgroundColor", backgroundColor);
    visitor.Field("size", size);
    visitor.Field("offset", offset);
}

}  // namespace Platform
