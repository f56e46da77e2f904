#pragma once
// The autoplay bot's map of a level: a grid over the ground plane whose cells are free, soft
// (a breakable wall: passable at a high cost, the leader has to break through) or blocked, and
// the shortest paths across it (A*, eight neighbours, no cutting past blocked corners).
//
// The grid is filled by a probe the caller gives (the bot asks the physics world); it never
// changes by itself. Paths and line checks reuse the grid's buffers: after the first searches
// they allocate nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.hpp"

namespace Game {

class AutoplayNavigation {
public:
    enum class Cell : std::uint8_t { Free = 0, Soft = 1, Blocked = 2 };
    using Probe = std::function<Cell(Platform::Vector2 point)>;

    // Cells at most this many per side; a larger area gets larger cells.
    static constexpr int MAX_CELLS_PER_SIDE = 240;

    // Covers [min, max] (x and z of the world) with square cells of at least `cellSize`, and
    // asks `probe` about each cell's centre.
    void Build(Platform::Vector2 min, Platform::Vector2 max, float cellSize, const Probe& probe);
    bool IsBuilt() const { return _width > 0; }

    int Width() const { return _width; }
    int Height() const { return _height; }
    float CellSize() const { return _cellSize; }
    Cell At(int x, int z) const;
    // The cell under a point (clamped to the grid).
    Cell At(Platform::Vector2 point) const;
    // Share of blocked cells, 0 for an empty grid.
    float BlockedFraction() const;

    // The path from `from` to `to` as cell centres (the last one replaced by `to` itself when its
    // cell is passable), written to `path`. A start or goal in a blocked cell moves to the
    // nearest passable cell within a few cells. False (and `path` empty) when no path exists.
    bool FindPath(Platform::Vector2 from, Platform::Vector2 to, std::vector<Platform::Vector2>& path);

    // True when the straight segment crosses only free cells (soft ones count as blocking when
    // `softBlocks`).
    bool LineIsFree(Platform::Vector2 from, Platform::Vector2 to, bool softBlocks = true) const;

private:
    struct Node {
        float f;
        int index;
        friend bool operator<(const Node& a, const Node& b) { return a.f > b.f; }  // min-heap
    };

    int IndexOf(int x, int z) const { return z * _width + x; }
    void CellOf(Platform::Vector2 point, int& x, int& z) const;
    Platform::Vector2 CenterOf(int x, int z) const;
    // The nearest passable cell to (x, z) within `reach` cells, or -1.
    int NearestPassable(int x, int z, int reach) const;

    Platform::Vector2 _origin{0.0f, 0.0f};
    float _cellSize = 1.0f;
    int _width = 0;
    int _height = 0;
    std::vector<Cell> _cells;

    // Search buffers, kept between searches.
    std::vector<float> _cost;
    std::vector<int> _parent;
    std::vector<std::uint32_t> _visited;  // generation stamps
    std::vector<std::uint32_t> _closed;
    std::vector<Node> _open;
    std::vector<int> _reversed;
    std::uint32_t _generation = 0;
};

}  // namespace Game
