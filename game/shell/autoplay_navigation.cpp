#include "game/shell/autoplay_navigation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

using Platform::Vector2;

namespace {

constexpr float kDiagonal = 1.41421356f;
// A breakable wall is worth going through only when going round is much longer: a wall may not
// give way at all (some only open when the level is cleared).
constexpr float kSoftCost = 40.0f;
// How far a start or goal inside a blocked cell may move to a passable one.
constexpr int kSnapReach = 4;

}  // namespace

void AutoplayNavigation::Build(Vector2 min, Vector2 max, float cellSize, const Probe& probe) {
    const Vector2 extent{std::max(max.x - min.x, 0.0f), std::max(max.y - min.y, 0.0f)};
    cellSize_ = std::max({cellSize, extent.x / static_cast<float>(kMaxCellsPerSide),
                          extent.y / static_cast<float>(kMaxCellsPerSide), 0.05f});
    width_ = std::clamp(static_cast<int>(std::ceil(extent.x / cellSize_)), 1, kMaxCellsPerSide);
    height_ = std::clamp(static_cast<int>(std::ceil(extent.y / cellSize_)), 1, kMaxCellsPerSide);
    // Rounding must not leave a strip uncovered at the far edges.
    cellSize_ =
        std::max({cellSize_, extent.x / static_cast<float>(width_), extent.y / static_cast<float>(height_)});
    origin_ = min;
    const auto count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    cells_.assign(count, Cell::Free);
    for (int z = 0; z < height_; ++z) {
        for (int x = 0; x < width_; ++x)
            cells_[static_cast<std::size_t>(IndexOf(x, z))] = probe(CenterOf(x, z));
    }
    cost_.assign(count, 0.0f);
    parent_.assign(count, -1);
    visited_.assign(count, 0);
    closed_.assign(count, 0);
    generation_ = 0;
}

AutoplayNavigation::Cell AutoplayNavigation::At(int x, int z) const {
    if (x < 0 || z < 0 || x >= width_ || z >= height_) return Cell::Blocked;
    return cells_[static_cast<std::size_t>(IndexOf(x, z))];
}

AutoplayNavigation::Cell AutoplayNavigation::At(Vector2 point) const {
    int x = 0;
    int z = 0;
    CellOf(point, x, z);
    return At(x, z);
}

float AutoplayNavigation::BlockedFraction() const {
    if (cells_.empty()) return 0.0f;
    const auto blocked = std::count(cells_.begin(), cells_.end(), Cell::Blocked);
    return static_cast<float>(blocked) / static_cast<float>(cells_.size());
}

void AutoplayNavigation::CellOf(Vector2 point, int& x, int& z) const {
    const auto clampCell = [](float value, int size) {
        if (!(value >= 0.0f)) return 0;  // also NaN
        const float top = static_cast<float>(size - 1);
        return static_cast<int>(std::min(value, top));
    };
    x = clampCell((point.x - origin_.x) / cellSize_, width_);
    z = clampCell((point.y - origin_.y) / cellSize_, height_);
}

Vector2 AutoplayNavigation::CenterOf(int x, int z) const {
    return {origin_.x + (static_cast<float>(x) + 0.5f) * cellSize_,
            origin_.y + (static_cast<float>(z) + 0.5f) * cellSize_};
}

int AutoplayNavigation::NearestPassable(int x, int z, int reach) const {
    if (At(x, z) != Cell::Blocked) return IndexOf(x, z);
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int dz = -reach; dz <= reach; ++dz) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int d = dx * dx + dz * dz;
            if (d >= bestDistance || At(x + dx, z + dz) == Cell::Blocked) continue;
            bestDistance = d;
            best = IndexOf(x + dx, z + dz);
        }
    }
    return best;
}

bool AutoplayNavigation::FindPath(Vector2 from, Vector2 to, std::vector<Vector2>& path) {
    path.clear();
    if (!IsBuilt()) return false;
    int sx = 0;
    int sz = 0;
    int gx = 0;
    int gz = 0;
    CellOf(from, sx, sz);
    CellOf(to, gx, gz);
    const int start = NearestPassable(sx, sz, kSnapReach);
    const int goal = NearestPassable(gx, gz, kSnapReach);
    if (start < 0 || goal < 0) return false;

    if (++generation_ == 0) {  // wrapped: old stamps could match again
        std::fill(visited_.begin(), visited_.end(), 0U);
        std::fill(closed_.begin(), closed_.end(), 0U);
        generation_ = 1;
    }
    const int goalX = goal % width_;
    const int goalZ = goal / width_;
    const auto heuristic = [&](int index) {
        const auto dx = static_cast<float>(std::abs(index % width_ - goalX));
        const auto dz = static_cast<float>(std::abs(index / width_ - goalZ));
        return std::max(dx, dz) + (kDiagonal - 1.0f) * std::min(dx, dz);
    };

    open_.clear();
    const auto s = static_cast<std::size_t>(start);
    cost_[s] = 0.0f;
    parent_[s] = -1;
    visited_[s] = generation_;
    open_.push_back({heuristic(start), start});
    bool found = false;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end());
        const Node node = open_.back();
        open_.pop_back();
        const auto current = static_cast<std::size_t>(node.index);
        if (closed_[current] == generation_) continue;
        closed_[current] = generation_;
        if (node.index == goal) {
            found = true;
            break;
        }
        const int cx = node.index % width_;
        const int cz = node.index / width_;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dz == 0) continue;
                const int nx = cx + dx;
                const int nz = cz + dz;
                const Cell cell = At(nx, nz);
                if (cell == Cell::Blocked) continue;
                // A diagonal step must not squeeze past a blocked corner.
                if (dx != 0 && dz != 0 &&
                    (At(cx + dx, cz) == Cell::Blocked || At(cx, cz + dz) == Cell::Blocked)) {
                    continue;
                }
                const int next = IndexOf(nx, nz);
                const auto n = static_cast<std::size_t>(next);
                if (closed_[n] == generation_) continue;
                const float step =
                    (dx != 0 && dz != 0 ? kDiagonal : 1.0f) * (cell == Cell::Soft ? kSoftCost : 1.0f);
                const float g = cost_[current] + step;
                if (visited_[n] == generation_ && g >= cost_[n]) continue;
                visited_[n] = generation_;
                cost_[n] = g;
                parent_[n] = node.index;
                open_.push_back({g + heuristic(next), next});
                std::push_heap(open_.begin(), open_.end());
            }
        }
    }
    if (!found) return false;

    reversed_.clear();
    for (int index = goal; index >= 0; index = parent_[static_cast<std::size_t>(index)])
        reversed_.push_back(index);
    for (auto it = reversed_.rbegin(); it != reversed_.rend(); ++it)
        path.push_back(CenterOf(*it % width_, *it / width_));
    if (At(to) != Cell::Blocked) path.back() = to;
    return true;
}

bool AutoplayNavigation::LineIsFree(Vector2 from, Vector2 to, bool softBlocks) const {
    if (!IsBuilt()) return true;
    const Vector2 delta = to - from;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (cellSize_ * 0.25f))));
    // The mover's own cell is skipped: hugging a wall puts it in a cell the probe calls blocked.
    int startX = 0;
    int startZ = 0;
    CellOf(from, startX, startZ);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const Vector2 point = from + delta * t;
        int x = 0;
        int z = 0;
        CellOf(point, x, z);
        if (x == startX && z == startZ) continue;
        const Cell cell = At(x, z);
        if (cell == Cell::Blocked || (softBlocks && cell == Cell::Soft)) return false;
    }
    return true;
}

}  // namespace Game
