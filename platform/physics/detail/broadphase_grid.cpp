#include "platform/physics/detail/broadphase_grid.hpp"

#include <algorithm>
#include <cmath>

namespace Platform::PhysicsDetail {

namespace {

// Wider or deeper than this many cells: kept in the layer's list, not in cells.
constexpr int kBigSpan = 8;
// A layer's grid never grows beyond this many cells per side (1 km at 2 m cells).
constexpr int kMaxSide = 512;
constexpr int kFirstSide = 32;
// Boxes are stored this much larger on every side.
constexpr float kPad = 1e-3f;
// Cell coordinates are computed in float first and clamped to this, so that huge or infinite
// coordinates cannot overflow the integer conversion.
constexpr float kCoordinateLimit = 1.0e8f;

int CellCoordinate(float value) {
    const float cell = std::floor(value / BroadphaseGrid::kCellSize);
    if (!(cell > -kCoordinateLimit)) return -static_cast<int>(kCoordinateLimit);  // NaN too
    if (cell > kCoordinateLimit) return static_cast<int>(kCoordinateLimit);
    return static_cast<int>(cell);
}

} // namespace

BroadphaseGrid::Rect BroadphaseGrid::CellsOf(const Vector3& min, const Vector3& max) {
    return {CellCoordinate(min.x), CellCoordinate(min.z), CellCoordinate(max.x), CellCoordinate(max.z)};
}

void BroadphaseGrid::Set(std::uint32_t index, int layer, const Vector3& min, const Vector3& max,
                         std::uint64_t key) {
    if (layer < 0 || layer >= 32 || index > kIndexBits) return;
    if (index >= slots_.size()) {
        slots_.resize(index + 1);
        boxes_.resize(index + 1);
    }
    Slot& slot = slots_[index];
    const Vector3 lo = min - Vector3(kPad);
    const Vector3 hi = max + Vector3(kPad);
    boxes_[index] = {lo, hi, key};
    const Rect cells = CellsOf(lo, hi);
    const bool big = static_cast<long long>(cells.x1) - cells.x0 >= kBigSpan ||
                     static_cast<long long>(cells.z1) - cells.z0 >= kBigSpan;

    if (slot.layer == layer && slot.big == big && (big || slot.cells == cells)) return;  // the usual case
    Layer& target = layers_[layer];
    if (slot.layer == layer && !slot.big && !big) {
        // Moved into other cells of the same layer.
        RemoveFromCells(target, index, slot.cells);
        slot.cells = cells;
        if (!EnsureCovers(target, cells)) AddToCells(target, index, cells);
        return;
    }
    if (slot.layer >= 0) Remove(index);

    slot.layer = layer;
    slot.big = big;
    occupied_ |= 1u << static_cast<unsigned>(layer);
    if (big) {
        slot.listPosition = static_cast<std::uint32_t>(target.big.size());
        target.big.push_back(index);
        return;
    }
    slot.cells = cells;
    slot.listPosition = static_cast<std::uint32_t>(target.small.size());
    target.small.push_back(index);
    if (!EnsureCovers(target, cells)) AddToCells(target, index, cells);
}

void BroadphaseGrid::Remove(std::uint32_t index) {
    if (!Contains(index)) return;
    Slot& slot = slots_[index];
    Layer& layer = layers_[slot.layer];
    if (slot.big) {
        RemoveFromList(layer.big, slots_, slot.listPosition);
    } else {
        RemoveFromCells(layer, index, slot.cells);
        RemoveFromList(layer.small, slots_, slot.listPosition);
    }
    if (layer.big.empty() && layer.small.empty()) occupied_ &= ~(1u << static_cast<unsigned>(slot.layer));
    slot.layer = -1;
}

void BroadphaseGrid::RemoveFromList(std::vector<std::uint32_t>& list, std::vector<Slot>& slots,
                                    std::uint32_t position) {
    const std::uint32_t last = list.back();
    list[position] = last;
    slots[last].listPosition = position;
    list.pop_back();
}

void BroadphaseGrid::AddToCells(Layer& layer, std::uint32_t index, const Rect& cells) {
    const Rect area = Local(layer, cells);
    for (int z = area.z0; z <= area.z1; ++z) {
        for (int x = area.x0; x <= area.x1; ++x) {
            const std::uint32_t entry =
                index | (x == area.x0 ? kFirstColumn : 0u) | (z == area.z0 ? kFirstRow : 0u);
            layer.cells[static_cast<std::size_t>(z * layer.width + x)].push_back(entry);
        }
    }
}

void BroadphaseGrid::RemoveFromCells(Layer& layer, std::uint32_t index, const Rect& cells) {
    const Rect area = Local(layer, cells);
    for (int z = area.z0; z <= area.z1; ++z) {
        for (int x = area.x0; x <= area.x1; ++x) {
            std::vector<std::uint32_t>& cell = layer.cells[static_cast<std::size_t>(z * layer.width + x)];
            const auto found = std::find_if(cell.begin(), cell.end(),
                                            [index](std::uint32_t entry) { return (entry & kIndexBits) == index; });
            if (found == cell.end()) continue;
            *found = cell.back();
            cell.pop_back();
        }
    }
}

// Grows the layer's grid (doubling, up to the cap) so that it covers `cells`, re-filing every
// collider of the layer from its slot; true when it did. Rare: a level's colliders soon stay
// within the region already covered.
bool BroadphaseGrid::EnsureCovers(Layer& layer, const Rect& cells) {
    if (layer.width > 0 && cells.x0 >= layer.originX && cells.z0 >= layer.originZ &&
        cells.x1 < layer.originX + layer.width && cells.z1 < layer.originZ + layer.height) {
        return false;
    }
    if (layer.width >= kMaxSide && layer.height >= kMaxSide) return false;  // clamped from here on

    long long x0 = cells.x0, z0 = cells.z0, x1 = cells.x1, z1 = cells.z1;
    int side = kFirstSide;
    long long centreX = (x0 + x1) / 2;
    long long centreZ = (z0 + z1) / 2;
    if (layer.width > 0) {
        const long long oldX0 = layer.originX, oldZ0 = layer.originZ;
        const long long oldX1 = oldX0 + layer.width - 1, oldZ1 = oldZ0 + layer.height - 1;
        x0 = std::min(x0, oldX0);
        z0 = std::min(z0, oldZ0);
        x1 = std::max(x1, oldX1);
        z1 = std::max(z1, oldZ1);
        side = std::min(std::max(layer.width, layer.height) * 2, kMaxSide);
        // Centre the grid on all it must cover when that fits; otherwise stay where the layer
        // has been (a far outlier is clamped to the border rather than pulling the grid away).
        // The grid reaches one cell further below its centre than above it, so the centre leans
        // half a cell up: an extent of side - 1 cells would otherwise lose its last column or row.
        const bool fits = x1 - x0 < side && z1 - z0 < side;
        centreX = fits ? (x0 + x1 + 1) / 2 : (oldX0 + oldX1) / 2;
        centreZ = fits ? (z0 + z1 + 1) / 2 : (oldZ0 + oldZ1) / 2;
    }
    const long long limit = static_cast<long long>(kCoordinateLimit);
    layer.originX = static_cast<int>(std::clamp(centreX - side / 2, -limit, limit));
    layer.originZ = static_cast<int>(std::clamp(centreZ - side / 2, -limit, limit));
    layer.width = side;
    layer.height = side;
    layer.cells.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), {});
    for (std::uint32_t member : layer.small) AddToCells(layer, member, slots_[member].cells);
    return true;
}

} // namespace Platform::PhysicsDetail
