/*
 * Keeps received splats in a vector that fills by appending and is then overwritten in a circle.
 * Once the store is full, `_next` marks the oldest slot, and both readers count from it to turn
 * age into a slot.
 */
#include "platform/presentation/paint_surface.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::PaintSurface, "PaintSurface")

namespace Platform {

void PaintSurface::Paint(const PaintBrush& brush, const Vector3& point, const Vector3& normal) {
    ++_received;
    if (capacity < 1) return;
    const auto limit = static_cast<std::size_t>(capacity);
    // Reserving the whole limit up front keeps the appends below from reallocating.
    if (_kept.capacity() < limit && _kept.size() < limit) _kept.reserve(limit);

    PaintSplat splat;
    splat.position = point;
    splat.normal = normal;
    splat.color = brush.color;
    splat.angle = brush.angle;
    splat.diameter = brush.Diameter();
    splat.shape = brush.shape;

    // Five splats with `_next` 2 and a limit of 3: the rotation brings slot 2 to the front, the
    // erase drops the two oldest, and the new splat then replaces the oldest of the three left.
    if (_kept.size() > limit) {
        // The capacity shrank since the store filled up: keep only the newest.
        std::rotate(_kept.begin(), _kept.begin() + static_cast<std::ptrdiff_t>(_next % _kept.size()),
                    _kept.end());
        _kept.erase(_kept.begin(), _kept.begin() + static_cast<std::ptrdiff_t>(_kept.size() - limit));
        _next = 0;
    }
    if (_kept.size() < limit) {
        _kept.push_back(splat);
        return;
    }
    // Full: replace the oldest.
    _kept[_next] = splat;
    _next = (_next + 1) % _kept.size();
}

void PaintSurface::Clear() {
    _kept.clear();
    _next = 0;
    _received = 0;
}

const PaintSplat& PaintSurface::KeptSplat(std::size_t index) const {
    if (index >= _kept.size()) throw std::out_of_range("PaintSurface::KeptSplat: index past the kept splats");
    // Before the store is full `_next` is 0 and the order is the insertion order.
    return _kept[(_next + index) % _kept.size()];
}

const PaintSplat* PaintSurface::LastSplat() const {
    if (_kept.empty()) return nullptr;
    // On a full store the newest splat sits just before `_next`. Adding the size first avoids
    // unsigned wrap-around: size 4 and `_next` 0 give slot 3.
    return &_kept[(_next + _kept.size() - 1) % _kept.size()];
}

void PaintSurface::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("capacity", capacity);
}

}  // namespace Platform
