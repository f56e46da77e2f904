#pragma once
// The broadphase that queries and character moves search: one uniform grid over the ground
// plane per layer, holding each collider's box.
//
// Why per layer: almost every search in a fight asks for one or two layers (a zombie looks for
// enemies, an enemy for zombies) while most colliders near it are of another kind. A search
// here never touches colliders of the layers it did not ask for.
//
// Why a grid on X and Z: levels are flat and wide, actors are about a unit across and move a
// little each frame, so an actor keeps its cells for many frames and an update is a compare.
// Colliders that span many cells (the ground, long walls) sit in a short per-layer list instead,
// so they cost one box test per search rather than one entry in hundreds of cells.
//
// A layer's grid covers the region its colliders have used so far (grown on demand, up to a
// cap); cell coordinates beyond it are clamped to its border cells, which keeps every search
// correct for colliders anywhere, only slower far outside.
//
// Searches report each collider whose box touches the searched box exactly once, in no
// particular order. Boxes are stored grown by a small pad so that shapes that touch to float
// precision are never missed; callers run exact tests afterwards.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace Platform::PhysicsDetail {

class BroadphaseGrid {
public:
    static constexpr float kCellSize = 2.0f;

    // Adds or moves collider `index` (below 2^30) to `layer` (0..31) with the box [min, max].
    // `key` is handed back with it by searches (the caller's sort key, kept here so that a
    // search reads nothing but the grid).
    void Set(std::uint32_t index, int layer, const Vector3& min, const Vector3& max, std::uint64_t key);
    void Remove(std::uint32_t index);
    bool Contains(std::uint32_t index) const {
        return index < slots_.size() && slots_[index].layer >= 0;
    }

    // Calls visit(index, key) once for every collider on the layers of `layerMask` whose box
    // touches [min, max].
    template <typename Visit>
    void Query(const Vector3& min, const Vector3& max, std::uint32_t layerMask, Visit&& visit) const;

    // Calls visit(index, key) once for every collider on the layers of `layerMask` whose box the
    // segment from `from` to `to`, grown by `radius`, touches.
    template <typename Visit>
    void QuerySegment(const Vector3& from, const Vector3& to, float radius, std::uint32_t layerMask,
                      Visit&& visit) const;

private:
    struct Rect {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive cell coordinates
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Box {
        Vector3 min {0.0f};
        Vector3 max {0.0f};
        std::uint64_t key = 0;
    };
    struct Slot {
        int layer = -1;    // -1: not in the grid
        bool big = false;  // in the layer's list of colliders that span many cells
        Rect cells;        // absolute cell coordinates (big: unused)
        std::uint32_t listPosition = 0;  // position in the layer's `big` or `all` list
    };
    // A cell entry is a collider index with two flags: whether the cell is in the first
    // column and in the first row the collider covers.
    static constexpr std::uint32_t kFirstColumn = 1u << 31;
    static constexpr std::uint32_t kFirstRow = 1u << 30;
    static constexpr std::uint32_t kIndexBits = kFirstRow - 1;

    struct Layer {
        int originX = 0, originZ = 0;  // absolute coordinates of cell (0, 0)
        int width = 0, height = 0;
        std::vector<std::vector<std::uint32_t>> cells;  // width * height, row-major in Z
        std::vector<std::uint32_t> big;
        std::vector<std::uint32_t> small;  // every collider that sits in cells
    };

    static Rect CellsOf(const Vector3& min, const Vector3& max);
    static bool Touch(const Box& a, const Vector3& min, const Vector3& max) {
        return (a.min.x <= max.x) & (a.max.x >= min.x) & (a.min.y <= max.y) & (a.max.y >= min.y) &
               (a.min.z <= max.z) & (a.max.z >= min.z);
    }
    // `cells` clamped to the layer's grid, in the grid's own coordinates.
    static Rect Local(const Layer& layer, const Rect& cells) {
        const auto clampX = [&](int x) { return std::clamp(x - layer.originX, 0, layer.width - 1); };
        const auto clampZ = [&](int z) { return std::clamp(z - layer.originZ, 0, layer.height - 1); };
        return {clampX(cells.x0), clampZ(cells.z0), clampX(cells.x1), clampZ(cells.z1)};
    }
    bool EnsureCovers(Layer& layer, const Rect& cells);
    void AddToCells(Layer& layer, std::uint32_t index, const Rect& cells);
    void RemoveFromCells(Layer& layer, std::uint32_t index, const Rect& cells);
    static void RemoveFromList(std::vector<std::uint32_t>& list, std::vector<Slot>& slots,
                               std::uint32_t position);

    template <typename Test, typename Visit>
    void Search(const Vector3& min, const Vector3& max, std::uint32_t layerMask, Test&& test,
                Visit&& visit) const;

    std::vector<Slot> slots_;  // by collider index
    std::vector<Box> boxes_;   // by collider index
    Layer layers_[32];
    std::uint32_t occupied_ = 0;  // layers with at least one collider
};

template <typename Test, typename Visit>
void BroadphaseGrid::Search(const Vector3& min, const Vector3& max, std::uint32_t layerMask,
                            Test&& test, Visit&& visit) const {
    std::uint32_t layers = layerMask & occupied_;
    if (layers == 0) return;
    const Rect wanted = CellsOf(min, max);
    while (layers != 0) {
        const int l = __builtin_ctz(layers);
        layers &= layers - 1;
        const Layer& layer = layers_[l];
        for (std::uint32_t index : layer.big) {
            if (test(boxes_[index])) visit(index, boxes_[index].key);
        }
        if (layer.small.empty()) continue;
        const Rect area = Local(layer, wanted);
        const auto cellCount = static_cast<std::size_t>(area.x1 - area.x0 + 1) *
                               static_cast<std::size_t>(area.z1 - area.z0 + 1);
        if (cellCount >= layer.small.size()) {
            // A search wider than the layer is populated: testing every collider is cheaper.
            for (std::uint32_t index : layer.small) {
                if (test(boxes_[index])) visit(index, boxes_[index].key);
            }
            continue;
        }
        for (int z = area.z0; z <= area.z1; ++z) {
            const std::vector<std::uint32_t>* row = &layer.cells[static_cast<std::size_t>(z * layer.width)];
            for (int x = area.x0; x <= area.x1; ++x) {
                const bool firstColumn = x == area.x0;
                const bool firstRow = z == area.z0;
                for (std::uint32_t entry : row[x]) {
                    // A collider in several of these cells is tested in the first one only:
                    // the lowest cell both it and the search cover. Whether a collider is
                    // wanted is hard to predict, so it is worked out without branches.
                    const std::uint32_t index = entry & kIndexBits;
                    const Box& box = boxes_[index];
                    const bool first = (((entry & kFirstColumn) != 0) | firstColumn) & (((entry & kFirstRow) != 0) | firstRow);
                    if (first & test(box)) visit(index, box.key);
                }
            }
        }
    }
}

template <typename Visit>
void BroadphaseGrid::Query(const Vector3& min, const Vector3& max, std::uint32_t layerMask,
                           Visit&& visit) const {
    Search(min, max, layerMask, [&](const Box& box) { return Touch(box, min, max); }, visit);
}

template <typename Visit>
void BroadphaseGrid::QuerySegment(const Vector3& from, const Vector3& to, float radius,
                                  std::uint32_t layerMask, Visit&& visit) const {
    const Vector3 grow(radius);
    const Vector3 lo = glm::min(from, to) - grow;
    const Vector3 hi = glm::max(from, to) + grow;
    const Vector3 delta = to - from;
    // Slab test of the segment against each box grown by the radius.
    const auto crosses = [&](const Box& box) {
        if (!Touch(box, lo, hi)) return false;
        float enter = 0.0f;
        float leave = 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float bmin = box.min[axis] - radius;
            const float bmax = box.max[axis] + radius;
            if (delta[axis] == 0.0f) {
                if (from[axis] < bmin || from[axis] > bmax) return false;
                continue;
            }
            const float inverse = 1.0f / delta[axis];
            float t0 = (bmin - from[axis]) * inverse;
            float t1 = (bmax - from[axis]) * inverse;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        return true;
    };
    Search(lo, hi, layerMask, crosses, visit);
}

} // namespace Platform::PhysicsDetail
