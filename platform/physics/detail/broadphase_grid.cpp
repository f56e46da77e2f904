#include "platform/physics/detail/broadphase_grid.hpp"

#include <algorithm>
#include <utility>

namespace Platform::PhysicsDetail {

namespace {

// A grid never grows beyond this many cells per side (1 km of fine cells).
constexpr int MAX_SIDE = 512;
constexpr int FIRST_SIDE = 32;
// Entries a new cell buffer has room for: a crowd's cell rarely holds more.
constexpr std::size_t CELL_RESERVE = 16;
constexpr long long COORDINATE_LIMIT = 100000000;

}  // namespace

void BroadphaseGrid::Refile(std::uint32_t index, int layerNumber, const Entry& entry) {
    if (layerNumber < 0 || layerNumber >= 32 || index > MAX_INDEX) return;
    if (index >= _slots.size()) _slots.resize(index + 1);
    Slot& slot = _slots[index];
    const float width = entry.max.x - entry.min.x;
    const float depth = entry.max.z - entry.min.z;
    Layer& layer = _layers[layerNumber];
    const std::uint8_t levelNumber = LevelFor(width, depth);
    const auto layerBit = 1u << static_cast<unsigned>(layerNumber);
    const bool stays = slot.layer == layerNumber && slot.level == levelNumber;

    if (levelNumber == IN_LIST) {
        if (stays) {
            layer.big[slot.position] = entry;
            return;
        }
        if (slot.layer >= 0) Remove(index);
        Admit();
        slot.layer = static_cast<std::int8_t>(layerNumber);
        slot.level = IN_LIST;
        slot.position = static_cast<std::uint32_t>(layer.big.size());
        layer.big.push_back(entry);
        _occupied |= layerBit;
        return;
    }

    Level& level = layer.levels[levelNumber];
    if (!stays && slot.layer >= 0) Remove(index);
    Raise(level, width, depth);
    if (!level.gridded) {
        if (stays) {
            level.few[slot.position] = entry;
            return;
        }
        if (level.few.size() < FEW) {
            Admit();
            slot.layer = static_cast<std::int8_t>(layerNumber);
            slot.level = levelNumber;
            slot.cell = IN_FEW;
            slot.position = static_cast<std::uint32_t>(level.few.size());
            level.few.push_back(entry);
            ++level.count;
            _occupied |= layerBit;
            return;
        }
        Grid(level);
    }

    const float scaledX = entry.min.x * level.inverse - level.origin[0];
    const float scaledZ = entry.min.z * level.inverse - level.origin[1];
    if (!(scaledX >= 0.0f && scaledX < level.widthF && scaledZ >= 0.0f && scaledZ < level.heightF)) {
        // May re-file this collider, with its old box.
        EnsureCovers(level, CellCoordinate(entry.min.x, level.inverse),
                     CellCoordinate(entry.min.z, level.inverse));
    }
    const auto cell =
        static_cast<std::uint32_t>(LocalZ(level, entry.min.z) * level.width + LocalX(level, entry.min.x));
    if (stays) {
        if (slot.cell == cell) {  // the usual case
            level.cells[cell][slot.position] = entry;
            return;
        }
        RemoveFromCell(level, slot.cell, slot.position);
    } else {
        Admit();
        slot.layer = static_cast<std::int8_t>(layerNumber);
        slot.level = levelNumber;
        ++level.count;
        _occupied |= layerBit;
    }
    slot.cell = cell;
    slot.position = static_cast<std::uint32_t>(level.cells[cell].size());
    AddToCell(level, cell, entry);
}

// Files the level's few colliders in cells, from here on until it empties.
void BroadphaseGrid::Grid(Level& level) {
    level.gridded = true;
    for (const Entry& entry : level.few) {
        EnsureCovers(level, CellCoordinate(entry.min.x, level.inverse),
                     CellCoordinate(entry.min.z, level.inverse));
        const auto cell =
            static_cast<std::uint32_t>(LocalZ(level, entry.min.z) * level.width + LocalX(level, entry.min.x));
        Slot& slot = _slots[entry.index];
        slot.cell = cell;
        slot.position = static_cast<std::uint32_t>(level.cells[cell].size());
        AddToCell(level, cell, entry);
    }
    level.few.clear();
}

void BroadphaseGrid::Remove(std::uint32_t index) {
    if (!Contains(index)) return;
    Slot& slot = _slots[index];
    Layer& layer = _layers[slot.layer];
    if (slot.level == IN_LIST) {
        const Entry& last = layer.big.back();
        _slots[last.index].position = slot.position;
        layer.big[slot.position] = last;
        layer.big.pop_back();
    } else {
        Level& level = layer.levels[slot.level];
        if (slot.cell == IN_FEW) {
            const Entry& last = level.few.back();
            _slots[last.index].position = slot.position;
            level.few[slot.position] = last;
            level.few.pop_back();
        } else {
            RemoveFromCell(level, slot.cell, slot.position);
        }
        if (--level.count == 0) {
            level.reachX = 0.0f;
            level.reachZ = 0.0f;
            level.gridded = false;
        }
    }
    bool empty = layer.big.empty();
    for (const Level& level : layer.levels) empty = empty && level.count == 0;
    if (empty) _occupied &= ~(1u << static_cast<unsigned>(slot.layer));
    slot.layer = -1;
    --_filed;
}

void BroadphaseGrid::Reserve(std::size_t colliders) {
    // Called as each collider is made: growing by exactly what is asked would copy every slot
    // for every new collider of a level that builds thousands.
    if (_slots.capacity() < colliders) _slots.reserve(std::max(colliders, _slots.capacity() * 2));
    if (!_fewReserved) {
        // A level's short list never holds more than FEW: its room is made once.
        for (Layer& layer : _layers) {
            for (Level& level : layer.levels) level.few.reserve(FEW);
        }
        _fewReserved = true;
    }
    if (_spare.capacity() < colliders) _spare.reserve(colliders * 2);
    while (_buffers < colliders) {
        _spare.emplace_back().reserve(CELL_RESERVE);
        ++_buffers;
    }
}

void BroadphaseGrid::Admit() {
    ++_filed;
    if (_buffers >= _filed) return;
    ++_buffers;
    // Every buffer may end up spare at once.
    if (_spare.capacity() < _buffers) _spare.reserve(_buffers * 2);
    _spare.emplace_back().reserve(CELL_RESERVE);
}

void BroadphaseGrid::AddToCell(Level& level, std::uint32_t cell, const Entry& entry) {
    std::vector<Entry>& entries = level.cells[cell];
    if (entries.capacity() == 0) {
        if (!_spare.empty()) {
            entries = std::move(_spare.back());
            _spare.pop_back();
        } else {
            entries.reserve(CELL_RESERVE);
            ++_buffers;
        }
    }
    entries.push_back(entry);
    if (entries.size() == 1) {
        const auto width = static_cast<std::uint32_t>(level.width);
        const std::uint32_t z = cell / width, x = cell % width;
        level.occupied[z * static_cast<std::uint32_t>(level.words) + x / 64] |= 1ull << (x % 64);
    }
}

void BroadphaseGrid::RemoveFromCell(Level& level, std::uint32_t cell, std::uint32_t position) {
    std::vector<Entry>& entries = level.cells[cell];
    if (position + 1 != entries.size()) {
        entries[position] = entries.back();
        _slots[entries[position].index].position = position;
    }
    entries.pop_back();
    if (entries.empty()) {
        _spare.push_back(std::move(entries));
        entries = {};
        const auto width = static_cast<std::uint32_t>(level.width);
        const std::uint32_t z = cell / width, x = cell % width;
        level.occupied[z * static_cast<std::uint32_t>(level.words) + x / 64] &= ~(1ull << (x % 64));
    }
}

// Grows the grid (doubling, up to the cap) so that it covers cell (x, z), re-filing every
// collider it holds. Rare: a level's colliders soon stay within the region already covered.
void BroadphaseGrid::EnsureCovers(Level& level, int x, int z) {
    if (level.width > 0 && x >= level.originX && z >= level.originZ && x < level.originX + level.width &&
        z < level.originZ + level.height) {
        return;
    }
    if (level.width >= MAX_SIDE && level.height >= MAX_SIDE) return;  // clamped from here on

    long long x0 = x, z0 = z, x1 = x, z1 = z;
    int side = FIRST_SIDE;
    long long centreX = x;
    long long centreZ = z;
    if (level.width > 0) {
        const long long oldX0 = level.originX, oldZ0 = level.originZ;
        const long long oldX1 = oldX0 + level.width - 1, oldZ1 = oldZ0 + level.height - 1;
        x0 = std::min(x0, oldX0);
        z0 = std::min(z0, oldZ0);
        x1 = std::max(x1, oldX1);
        z1 = std::max(z1, oldZ1);
        side = std::min(std::max(level.width, level.height) * 2, MAX_SIDE);
        // Centre the grid on all it must cover when that fits; otherwise stay where the grid
        // has been (a far outlier is clamped to the border rather than pulling the grid away).
        // The grid reaches one cell further below its centre than above it, so the centre leans
        // half a cell up: an extent of side - 1 cells would otherwise lose its last column or row.
        const bool fits = x1 - x0 < side && z1 - z0 < side;
        centreX = fits ? (x0 + x1 + 1) / 2 : (oldX0 + oldX1) / 2;
        centreZ = fits ? (z0 + z1 + 1) / 2 : (oldZ0 + oldZ1) / 2;
    }
    std::vector<std::vector<Entry>> old = std::move(level.cells);
    level.originX = static_cast<int>(std::clamp(centreX - side / 2, -COORDINATE_LIMIT, COORDINATE_LIMIT));
    level.originZ = static_cast<int>(std::clamp(centreZ - side / 2, -COORDINATE_LIMIT, COORDINATE_LIMIT));
    level.width = side;
    level.height = side;
    level.origin[0] = level.origin[2] = static_cast<float>(level.originX);
    level.origin[1] = level.origin[3] = static_cast<float>(level.originZ);
    level.last[0] = level.last[2] = static_cast<float>(side - 1);
    level.last[1] = level.last[3] = static_cast<float>(side - 1);
    level.widthF = static_cast<float>(side);
    level.heightF = static_cast<float>(side);
    level.words = (side + 63) / 64;
    level.cells.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), {});
    level.occupied.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(level.words), 0);
    for (const std::vector<Entry>& entries : old) {
        for (const Entry& entry : entries) {
            const auto cell = static_cast<std::uint32_t>(LocalZ(level, entry.min.z) * level.width +
                                                         LocalX(level, entry.min.x));
            Slot& slot = _slots[entry.index];
            slot.cell = cell;
            slot.position = static_cast<std::uint32_t>(level.cells[cell].size());
            AddToCell(level, cell, entry);
        }
    }
    for (std::vector<Entry>& entries : old) {
        if (entries.capacity() == 0) continue;
        entries.clear();
        _spare.push_back(std::move(entries));
    }
}

}  // namespace Platform::PhysicsDetail
