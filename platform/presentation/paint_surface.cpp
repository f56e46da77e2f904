#include "platform/presentation/paint_surface.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::PaintSurface, "PaintSurface")

namespace Platform {

void PaintSurface::Paint(const PaintBrush& brush, const Vector3& point, const Vector3& normal) {
    ++received_;
    if (capacity < 1) return;
    const auto limit = static_cast<std::size_t>(capacity);
    if (kept_.capacity() < limit && kept_.size() < limit) kept_.reserve(limit);

    PaintSplat splat;
    splat.position = point;
    splat.normal = normal;
    splat.color = brush.color;
    splat.angle = brush.angle;
    splat.diameter = brush.Diameter();
    splat.shape = brush.shape;

    if (kept_.size() > limit) {
        // The capacity shrank since the store filled up: keep only the newest.
        std::rotate(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(next_ % kept_.size()),
                    kept_.end());
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(kept_.size() - limit));
        next_ = 0;
    }
    if (kept_.size() < limit) {
        kept_.push_back(splat);
        return;
    }
    // Full: replace the oldest.
    kept_[next_] = splat;
    next_ = (next_ + 1) % kept_.size();
}

void PaintSurface::Clear() {
    kept_.clear();
    next_ = 0;
    received_ = 0;
}

const PaintSplat& PaintSurface::KeptSplat(std::size_t index) const {
    if (index >= kept_.size()) throw std::out_of_range("PaintSurface::KeptSplat: index past the kept splats");
    // Before the store is full `next_` is 0 and the order is the insertion order.
    return kept_[(next_ + index) % kept_.size()];
}

const PaintSplat* PaintSurface::LastSplat() const {
    if (kept_.empty()) return nullptr;
    return &kept_[(next_ + kept_.size() - 1) % kept_.size()];
}

void PaintSurface::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("capacity", capacity);
}

}  // namespace Platform
