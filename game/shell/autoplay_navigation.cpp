/*
 * Divides a rectangle of ground into square cells, asks a probe about each one, and then answers
 * route and straight-line queries on the result. Build has to come first: it fixes the cell size,
 * fills the cells and sizes the buffers that FindPath works in. Points become cells through
 * CellOf, which clamps, so a position outside the area counts as the nearest edge cell, whereas
 * cell indices outside the grid read as blocked. FindPath writes to buffers held by the object, so
 * two searches on one map must not overlap. The y of a Vector2 here is the world's z.
 */
#include "game/shell/autoplay_navigation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

using Platform::Vector2;

namespace {

// Length of a diagonal step in cells. Step costs and the distance estimate share it, so the
// estimate cannot exceed the real cost.
constexpr float DIAGONAL = 1.41421356f;
// A breakable wall is worth going through only when going round is much longer: a wall may not
// give way at all (some only open when the level is cleared).
constexpr float SOFT_COST = 40.0f;
// How far a start or goal inside a blocked cell may move to a passable one.
constexpr int SNAP_REACH = 4;

}  // namespace

void AutoplayNavigation::Build(Vector2 min, Vector2 max, float cellSize, const Probe& probe) {
    const Vector2 extent{std::max(max.x - min.x, 0.0f), std::max(max.y - min.y, 0.0f)};
    // The side limit wins over the requested size: 480 units at 0.5 per cell would need 960 cells,
    // so the cells grow to 480 / 240 = 2 units. The 0.05 floor keeps later divisions away from
    // zero.
    _cellSize = std::max({cellSize, extent.x / static_cast<float>(MAX_CELLS_PER_SIDE),
                          extent.y / static_cast<float>(MAX_CELLS_PER_SIDE), 0.05f});
    // Rounding up covers the far edge: 10 units with cells of 3 give 4 cells. An area of no extent
    // still gets one cell, so the map counts as built.
    _width = std::clamp(static_cast<int>(std::ceil(extent.x / _cellSize)), 1, MAX_CELLS_PER_SIDE);
    _height = std::clamp(static_cast<int>(std::ceil(extent.y / _cellSize)), 1, MAX_CELLS_PER_SIDE);
    // Rounding must not leave a strip uncovered at the far edges.
    _cellSize =
        std::max({_cellSize, extent.x / static_cast<float>(_width), extent.y / static_cast<float>(_height)});
    _origin = min;
    const auto count = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height);
    _cells.assign(count, Cell::Free);
    for (int z = 0; z < _height; ++z) {
        for (int x = 0; x < _width; ++x)
            _cells[static_cast<std::size_t>(IndexOf(x, z))] = probe(CenterOf(x, z));
    }
    _cost.assign(count, 0.0f);
    _parent.assign(count, -1);
    _visited.assign(count, 0);
    _closed.assign(count, 0);
    // Stamps and generation both start at zero, and FindPath raises the generation before
    // comparing, so a fresh map has no cell marked as seen.
    _generation = 0;
}

AutoplayNavigation::Cell AutoplayNavigation::At(int x, int z) const {
    if (x < 0 || z < 0 || x >= _width || z >= _height) return Cell::Blocked;
    return _cells[static_cast<std::size_t>(IndexOf(x, z))];
}

AutoplayNavigation::Cell AutoplayNavigation::At(Vector2 point) const {
    int x = 0;
    int z = 0;
    CellOf(point, x, z);
    return At(x, z);
}

float AutoplayNavigation::BlockedFraction() const {
    if (_cells.empty()) return 0.0f;
    const auto blocked = std::count(_cells.begin(), _cells.end(), Cell::Blocked);
    return static_cast<float>(blocked) / static_cast<float>(_cells.size());
}

void AutoplayNavigation::CellOf(Vector2 point, int& x, int& z) const {
    const auto clampCell = [](float value, int size) {
        if (!(value >= 0.0f)) return 0;  // also NaN
        const float top = static_cast<float>(size - 1);
        // Limiting the value while it is still a float avoids converting one too large for an int.
        return static_cast<int>(std::min(value, top));
    };
    x = clampCell((point.x - _origin.x) / _cellSize, _width);
    z = clampCell((point.y - _origin.y) / _cellSize, _height);
}

Vector2 AutoplayNavigation::CenterOf(int x, int z) const {
    return {_origin.x + (static_cast<float>(x) + 0.5f) * _cellSize,
            _origin.y + (static_cast<float>(z) + 0.5f) * _cellSize};
}

int AutoplayNavigation::NearestPassable(int x, int z, int reach) const {
    // Soft cells count as passable here, so a point inside a breakable wall stays where it is.
    if (At(x, z) != Cell::Blocked) return IndexOf(x, z);
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int dz = -reach; dz <= reach; ++dz) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int d = dx * dx + dz * dz;
            // Compares squared straight distances, so offset (1, 2) with 5 beats (0, 3) with 9; on
            // a tie the first cell scanned stays. Offsets beyond the grid read as blocked, so no
            // invalid index is formed.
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
    const int start = NearestPassable(sx, sz, SNAP_REACH);
    const int goal = NearestPassable(gx, gz, SNAP_REACH);
    if (start < 0 || goal < 0) return false;

    // A buffer entry counts only if its stamp equals the current generation, which spares clearing
    // the arrays for every search.
    if (++_generation == 0) {  // wrapped: old stamps could match again
        std::fill(_visited.begin(), _visited.end(), 0U);
        std::fill(_closed.begin(), _closed.end(), 0U);
        _generation = 1;
    }
    const int goalX = goal % _width;
    const int goalZ = goal / _width;
    // Cheapest cost on an open grid: diagonals for the shorter axis, straight steps for the rest.
    // Offsets 5 and 2 give 5 + 0.414 * 2, about 5.83.
    const auto heuristic = [&](int index) {
        const auto dx = static_cast<float>(std::abs(index % _width - goalX));
        const auto dz = static_cast<float>(std::abs(index / _width - goalZ));
        return std::max(dx, dz) + (DIAGONAL - 1.0f) * std::min(dx, dz);
    };

    _open.clear();
    const auto s = static_cast<std::size_t>(start);
    _cost[s] = 0.0f;
    _parent[s] = -1;
    _visited[s] = _generation;
    _open.push_back({heuristic(start), start});
    bool found = false;
    while (!_open.empty()) {
        std::pop_heap(_open.begin(), _open.end());
        const Node node = _open.back();
        _open.pop_back();
        const auto current = static_cast<std::size_t>(node.index);
        // A cell reached again at lower cost is pushed a second time instead of being updated in
        // the heap; the costlier copy surfaces later and is dropped here.
        if (_closed[current] == _generation) continue;
        _closed[current] = _generation;
        if (node.index == goal) {
            found = true;
            break;
        }
        const int cx = node.index % _width;
        const int cz = node.index / _width;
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
                if (_closed[n] == _generation) continue;
                // The cost is paid on entering a cell: 1 straight or about 1.41 diagonal when
                // free, 40 or about 56.6 when soft. One soft cell entered straight is thus worth
                // up to 39 extra straight steps of detour.
                const float step =
                    (dx != 0 && dz != 0 ? DIAGONAL : 1.0f) * (cell == Cell::Soft ? SOFT_COST : 1.0f);
                const float g = _cost[current] + step;
                // The stored cost means something only under the current stamp, so the stamp is
                // tested first.
                if (_visited[n] == _generation && g >= _cost[n]) continue;
                _visited[n] = _generation;
                _cost[n] = g;
                _parent[n] = node.index;
                _open.push_back({g + heuristic(next), next});
                std::push_heap(_open.begin(), _open.end());
            }
        }
    }
    if (!found) return false;

    _reversed.clear();
    // Parents lead from the goal back to the start, whose parent of -1 ends the walk; the list is
    // then copied in reverse.
    for (int index = goal; index >= 0; index = _parent[static_cast<std::size_t>(index)])
        _reversed.push_back(index);
    for (auto it = _reversed.rbegin(); it != _reversed.rend(); ++it)
        path.push_back(CenterOf(*it % _width, *it / _width));
    // If the goal was moved out of a blocked cell, the path ends at that substitute cell's centre.
    // The first point is the start cell's centre, not `from`.
    if (At(to) != Cell::Blocked) path.back() = to;
    return true;
}

bool AutoplayNavigation::LineIsFree(Vector2 from, Vector2 to, bool softBlocks) const {
    // Without a map nothing is known to be in the way, so the line passes, while FindPath fails in
    // the same state.
    if (!IsBuilt()) return true;
    const Vector2 delta = to - from;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // Samples lie at most a quarter cell apart: 3 units over cells of 1 give 12. The minimum of
    // one avoids dividing by zero when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (_cellSize * 0.25f))));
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
