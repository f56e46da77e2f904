/*
 * Keeps the fill fraction in range on both ways in: through the setter, and through VisitFields,
 * which exposes the raw field and leaves the clamping to Awake().
 */
#include "platform/ui/fill_image.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::FillImage, "FillImage", Platform::Widget)

namespace Platform {

void FillImage::SetFillAmount(float amount) {
    // NaN fails both of std::clamp's comparisons and would pass through.
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void FillImage::Awake() { SetFillAmount(_fillAmount); }

void FillImage::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("color", color);
    visitor.Field("backgroundColor", backgroundColor);
    visitor.Field("fillAmount", _fillAmount);
}

}  // namespace Platform
