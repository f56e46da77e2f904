#pragma once
// The broadphase that queries and character moves search: per layer, uniform grids over the
// ground plane holding each collider's box.
//
// Why per layer: almost every search in a fight asks for one or two layers (a zombie looks for
// enemies, an enemy for zombies) while most colliders near it are of another kind. A search
// here never touches colliders of the layers it did not ask for.
//
// Why a grid on X and Z: levels are flat and wide, actors are about a unit across and move a
// little each frame, so an actor keeps its cell for many frames and an update is a compare and
// a store.
//
// Each collider sits in exactly one cell, the one holding the low corner of its box, with its
// box copied into the cell. A search therefore reads cells front to back without looking
// anything up and reports every collider at most once without bookkeeping; in return it starts
// that much further down and to the left as the widest collider filed in the grid is wide. So
// that a crate does not widen every search among actors, a layer has two grids: fine cells for
// colliders no wider than a cell, coarse ones for the middle sizes. Colliders wider still (the
// ground, long walls) sit in a short per-layer list and cost one box test per search.
//
// Every grid keeps a bit per cell telling whether the cell holds anything, so that a wide
// search over a sparse layer (a target search among a few hundred enemies) skips the empty
// cells a word at a time. A grid holding only a few colliders (the player's layer) keeps them in
// a short list instead, which a search tests whole.
//
// A grid covers the region its colliders have used so far (grown on demand, up to a cap); cell
// coordinates beyond it are clamped to its border cells, which keeps every search correct for
// colliders anywhere, only slower far outside.
//
// Searches report each collider whose box touches the searched box exactly once, in no
// particular order. Boxes are stored grown by a small pad so that shapes that touch to float
// precision are never missed; callers run exact tests afterwards.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/math.hpp"

namespace Platform::PhysicsDetail {

class BroadphaseGrid {
public:
    // Cell sides of the grids of a layer, fine to coarse (powers of two, so that a cell
    // coordinate is an exact product). A collider goes in the first whose cells are at least as
    // wide and deep as its box, or in the layer's list when there is none.
    static constexpr float CELL_SIZES[] = {2.0f, 16.0f};

    // Adds or moves collider `index` (below 2^30) to `layer` (0..31) with the box [min, max].
    // `key` is handed back with it by searches (the caller's sort key, kept here so that a
    // search reads nothing but the grid).
    void Set(std::uint32_t index, int layer, const Vector3& min, const Vector3& max, std::uint64_t key);
    void Remove(std::uint32_t index);
    // Room for `colliders` colliders: filing that many allocates nothing beyond growing a grid.
    void Reserve(std::size_t colliders);
    bool Contains(std::uint32_t index) const { return index < _slots.size() && _slots[index].layer >= 0; }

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
    static constexpr std::uint32_t MAX_INDEX = (1u << 30) - 1;
    static constexpr int LEVELS = static_cast<int>(std::size(CELL_SIZES));
    static constexpr std::uint8_t IN_LIST = LEVELS;  // Slot::level of a collider in the list

    // A collider's stored box and key, where searches read them.
    struct Entry {
        Vector3 min{0.0f};
        Vector3 max{0.0f};
        std::uint32_t index = 0;
        std::uint32_t keyLow = 0, keyHigh = 0;  // not one 64-bit field: keeps entries 36 bytes
        std::uint64_t Key() const { return (static_cast<std::uint64_t>(keyHigh) << 32) | keyLow; }
        void SetKey(std::uint64_t key) {
            keyLow = static_cast<std::uint32_t>(key);
            keyHigh = static_cast<std::uint32_t>(key >> 32);
        }
    };
    struct Slot {
        std::int8_t layer = -1;      // -1: not in the grid
        std::uint8_t level = 0;      // which grid of the layer, or IN_LIST
        std::uint32_t cell = 0;      // in the grid's own numbering, or IN_FEW (list: unused)
        std::uint32_t position = 0;  // in the cell or the list
    };
    struct Rect {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive cell coordinates
    };
    struct Level {
        explicit Level(float side) : inverse(1.0f / side) {}
        float inverse;  // of the cell side; exact, the side being a power of two
        // The grid, once it has cells: absolute coordinates of cell (0, 0), in whole cells and
        // as floats for filing (see Local), and its size. The floats come twice over, X and Z, so
        // that a search works out both corners of its area at once.
        int originX = 0, originZ = 0;
        int width = 0, height = 0;
        float origin[4] = {};  // X, Z, X, Z
        float last[4] = {};    // width - 1, height - 1, twice
        float widthF = 0.0f, heightF = 0.0f;
        int words = 0;  // occupancy words per row
        // No collider filed here is wider (on X) or deeper (on Z) than this; only ever raised
        // while the level holds anything, so it stays valid without recounting on removal.
        float reachX = 0.0f, reachZ = 0.0f;
        std::uint32_t count = 0;
        // A level with only a few colliders keeps them in `few` and tests them all: cheaper than
        // working out which of its cells a search covers. It files them in cells once more
        // arrive, and goes back to the list when it empties.
        bool gridded = false;
        std::vector<Entry> few;
        std::vector<std::vector<Entry>> cells;  // width * height, row-major in Z
        std::vector<std::uint64_t> occupied;    // a bit per non-empty cell, `words` per row
    };
    struct Layer {
        Level levels[LEVELS] = {Level(CELL_SIZES[0]), Level(CELL_SIZES[1])};
        std::vector<Entry> big;
    };
    static constexpr std::uint32_t IN_FEW = 0xFFFFFFFFu;  // Slot::cell of a collider in `few`
    static constexpr std::uint32_t FEW = 8;

    // Floor of value / cellSize, limited so that huge, infinite or NaN values cannot overflow:
    // decides what a grid must cover.
    static int CellCoordinate(float value, float inverse) {
        constexpr float LIMIT = 1.0e8f;
        const float scaled = value * inverse;
        if (!(scaled > -LIMIT)) return -static_cast<int>(LIMIT);  // NaN too
        if (scaled > LIMIT) return static_cast<int>(LIMIT);
        const int truncated = static_cast<int>(scaled);
        return truncated - (scaled < static_cast<float>(truncated) ? 1 : 0);
    }
    // The column (row) of the grid that files a collider whose box starts at `value`, clamped to
    // the grid. Filing and searching only need this to never decrease as `value` grows and to be
    // the same for both; the float rounding of a far origin does not matter.
    static int Local(float value, float inverse, float origin, float last) {
        float local = value * inverse - origin;
        local = local > 0.0f ? local : 0.0f;  // NaN too
        local = local < last ? local : last;
        return static_cast<int>(local);
    }
    static int LocalX(const Level& level, float x) {
        return Local(x, level.inverse, level.origin[0], level.last[0]);
    }
    static int LocalZ(const Level& level, float z) {
        return Local(z, level.inverse, level.origin[1], level.last[1]);
    }
    // Whether an entry's box touches a searched box, the test a search runs on every entry it
    // reads. With SSE it is two compares of four lanes: the entry's first four floats (its min
    // and max.x) against the box's max, and the four from its max on (max and the index, which
    // as a float is never NaN) against the box's min; the filler lanes always pass.
    struct Probe {
#if defined(__SSE2__)
        explicit Probe(const Vector3& min, const Vector3& max)
            : high(_mm_setr_ps(max.x, max.y, max.z, std::numeric_limits<float>::infinity())),
              low(_mm_setr_ps(min.x, min.y, min.z, -std::numeric_limits<float>::infinity())) {}
        bool Touches(const Entry& a) const {
            __m128 first;
            __m128 second;
            std::memcpy(&first, reinterpret_cast<const char*>(&a) + offsetof(Entry, min), sizeof first);
            std::memcpy(&second, reinterpret_cast<const char*>(&a) + offsetof(Entry, max), sizeof second);
            return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(first, high), _mm_cmpge_ps(second, low))) == 0xF;
        }
        __m128 high;
        __m128 low;
#else
        explicit Probe(const Vector3& min, const Vector3& max) : low(min), high(max) {}
        bool Touches(const Entry& a) const {
            return (a.min.x <= high.x) & (a.max.x >= low.x) & (a.min.y <= high.y) & (a.max.y >= low.y) &
                   (a.min.z <= high.z) & (a.max.z >= low.z);
        }
        Vector3 low;
        Vector3 high;
#endif
    };
    // The cells of `level` that may hold a collider touching [min, max]: a collider is filed by
    // its low corner, which lies at most the reach below the searched box. Rounding cannot lose
    // one: the reach is at least the true width, so the exact bound is at most the low corner,
    // and rounding to the nearest float keeps it so, the low corner being a float itself.
    static Rect Area(const Level& level, const Vector3& min, const Vector3& max) {
#if defined(__SSE2__)
        // Local on all four at once, the same operations lane by lane (a NaN lane becomes 0 in
        // the max just as in the compare).
        const __m128 at = _mm_setr_ps(min.x - level.reachX, min.z - level.reachZ, max.x, max.z);
        __m128 local = _mm_sub_ps(_mm_mul_ps(at, _mm_set1_ps(level.inverse)), _mm_loadu_ps(level.origin));
        local = _mm_min_ps(_mm_max_ps(local, _mm_setzero_ps()), _mm_loadu_ps(level.last));
        alignas(16) int cells[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cells), _mm_cvttps_epi32(local));
        return {cells[0], cells[1], cells[2], cells[3]};
#else
        return {LocalX(level, min.x - level.reachX), LocalZ(level, min.z - level.reachZ),
                LocalX(level, max.x), LocalZ(level, max.z)};
#endif
    }

    // Boxes are stored this much larger on every side.
    static constexpr float PAD = 1e-3f;
    // A level's reach is kept this much above the widths it has seen, which covers the rounding
    // of measuring a width in float (see Area).
    static constexpr float REACH_MARGIN = 1.0f + 1.0f / (1 << 19);

    // The first level whose cells are at least as wide and deep as a box, or IN_LIST. NaN sizes
    // fail every comparison and end up in the list, where no search reports them.
    static std::uint8_t LevelFor(float width, float depth) {
        for (int i = 0; i < LEVELS; ++i) {
            if (width <= CELL_SIZES[i] && depth <= CELL_SIZES[i]) return static_cast<std::uint8_t>(i);
        }
        return IN_LIST;
    }
    static void Raise(Level& level, float width, float depth) {
        level.reachX = std::max(level.reachX, width * REACH_MARGIN);
        level.reachZ = std::max(level.reachZ, depth * REACH_MARGIN);
    }
    void Refile(std::uint32_t index, int layer, const Entry& entry);
    void Grid(Level& level);
    void EnsureCovers(Level& level, int x, int z);
    void AddToCell(Level& level, std::uint32_t cell, const Entry& entry);
    void RemoveFromCell(Level& level, std::uint32_t cell, std::uint32_t position);
    // Counts a collider that enters the grid and makes sure a cell buffer waits for it.
    void Admit();

    template <typename Test, typename Visit>
    void Search(const Vector3& min, const Vector3& max, std::uint32_t layerMask, Test&& test,
                Visit&& visit) const;

    std::vector<Slot> _slots;  // by collider index
    Layer _layers[32];
    std::uint32_t _occupied = 0;  // layers with at least one collider
    // Cell buffers move between the cells: a cell that empties hands its buffer to `_spare`, a
    // cell that fills takes one from there. There are always at least as many buffers as
    // colliders filed (at most one non-empty cell each), made when a collider enters, so that a
    // crowd walking into new cells allocates nothing.
    std::vector<std::vector<Entry>> _spare;
    std::size_t _buffers = 0;  // in cells and in `_spare`
    std::size_t _filed = 0;    // colliders in the grid
    bool _fewReserved = false;
};

// Moving colliders call this every frame and mostly stay in their cell: that case is decided and
// stored here, inline; everything else is filed by Refile.
inline void BroadphaseGrid::Set(std::uint32_t index, int layer, const Vector3& min, const Vector3& max,
                                std::uint64_t key) {
    Entry entry;
    entry.min = min - Vector3(PAD);
    entry.max = max + Vector3(PAD);
    entry.index = index;
    entry.SetKey(key);
    if (index < _slots.size() && static_cast<unsigned>(layer) < 32u) {
        const Slot slot = _slots[index];
        const float width = entry.max.x - entry.min.x;
        const float depth = entry.max.z - entry.min.z;
        if (slot.layer == layer && slot.level == LevelFor(width, depth)) {
            Layer& home = _layers[layer];
            if (slot.level == IN_LIST) {
                home.big[slot.position] = entry;
                return;
            }
            Level& level = home.levels[slot.level];
            Raise(level, width, depth);
            if (slot.cell == IN_FEW) {
                level.few[slot.position] = entry;
                return;
            }
            const float x = entry.min.x * level.inverse - level.origin[0];
            const float z = entry.min.z * level.inverse - level.origin[1];
            if (x >= 0.0f && x < level.widthF && z >= 0.0f && z < level.heightF &&
                static_cast<std::uint32_t>(static_cast<int>(z) * level.width + static_cast<int>(x)) ==
                    slot.cell) {
                level.cells[slot.cell][slot.position] = entry;
                return;
            }
        }
    }
    Refile(index, layer, entry);
}

template <typename Test, typename Visit>
void BroadphaseGrid::Search(const Vector3& min, const Vector3& max, std::uint32_t layerMask, Test&& test,
                            Visit&& visit) const {
    std::uint32_t layers = layerMask & _occupied;
    while (layers != 0) {
        const int l = __builtin_ctz(layers);
        layers &= layers - 1;
        const Layer& layer = _layers[l];
        for (const Entry& entry : layer.big) {
            if (test(entry)) visit(entry.index, entry.Key());
        }
        for (const Level& level : layer.levels) {
            if (!level.gridded) {
                for (const Entry& entry : level.few) {
                    if (test(entry)) visit(entry.index, entry.Key());
                }
                continue;
            }
            const Rect area = Area(level, min, max);
            const auto words = static_cast<std::size_t>(level.words);
            const auto width = static_cast<std::size_t>(level.width);
            const std::uint64_t* bits = level.occupied.data() + static_cast<std::size_t>(area.z0) * words;
            const std::vector<Entry>* row = level.cells.data() + static_cast<std::size_t>(area.z0) * width;
            const auto scan = [&](std::uint64_t word, const std::vector<Entry>* cells) {
                while (word != 0) {
                    const std::vector<Entry>& cell = cells[__builtin_ctzll(word)];
                    word &= word - 1;
                    for (const Entry& entry : cell) {
                        if (test(entry)) visit(entry.index, entry.Key());
                    }
                }
            };
            const int firstWord = area.x0 >> 6;
            const int lastWord = area.x1 >> 6;
            const std::uint64_t firstMask = ~0ull << (area.x0 & 63);
            const std::uint64_t lastMask = ~0ull >> (63 - (area.x1 & 63));
            if (firstWord == lastWord) {  // the usual case
                const std::uint64_t mask = firstMask & lastMask;
                const std::vector<Entry>* cells = row + (firstWord << 6);
                for (int z = area.z0; z <= area.z1; ++z, bits += words, cells += width)
                    scan(bits[firstWord] & mask, cells);
                continue;
            }
            for (int z = area.z0; z <= area.z1; ++z, bits += words, row += width) {
                scan(bits[firstWord] & firstMask, row + (firstWord << 6));
                for (int w = firstWord + 1; w < lastWord; ++w) scan(bits[w], row + (w << 6));
                scan(bits[lastWord] & lastMask, row + (lastWord << 6));
            }
        }
    }
}

template <typename Visit>
void BroadphaseGrid::Query(const Vector3& min, const Vector3& max, std::uint32_t layerMask,
                           Visit&& visit) const {
    const Probe probe(min, max);
    Search(
        min, max, layerMask, [probe](const Entry& entry) { return probe.Touches(entry); }, visit);
}

template <typename Visit>
void BroadphaseGrid::QuerySegment(const Vector3& from, const Vector3& to, float radius,
                                  std::uint32_t layerMask, Visit&& visit) const {
    const Vector3 grow(radius);
    const Vector3 lo = glm::min(from, to) - grow;
    const Vector3 hi = glm::max(from, to) + grow;
    const Vector3 delta = to - from;
    const Probe probe(lo, hi);
    // Slab test of the segment against each box grown by the radius.
    const auto crosses = [&](const Entry& box) {
        if (!probe.Touches(box)) return false;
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

}  // namespace Platform::PhysicsDetail
