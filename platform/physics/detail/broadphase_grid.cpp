#include "platform/physics/detail/broadphase_grid.hpp"

#include <algorithm>
#include <utility>

namespace Platform::PhysicsDetail {

namespace {

// A grid never grows beyond this many cells per side (1 km of fine cells).
constexpr int kMaxSide = 512;
constexpr int kFirstSide = 32;
// Entries a new cell buffer has room for: a crowd's cell rarely holds more.
constexpr std::size_t kCellReserve = 16;
constexpr long long kCoordinateLimit = 100000000;

}  // namespace

void BroadphaseGrid::Refile(std::uint32_t index, int layerNumber, const Entry& entry) {
    if (layerNumber < 0 || layerNumber >= 32 || index > kMaxIndex) return;
    if (index >= slots_.size()) slots_.resize(index + 1);
    Slot& slot = slots_[index];
    const float width = entry.max.x - entry.min.x;
    const float depth = entry.max.z - entry.min.z;
    Layer& layer = layers_[layerNumber];
    const std::uint8_t levelNumber = LevelFor(width, depth);
    const auto layerBit = 1u << static_cast<unsigned>(layerNumber);
    const bool stays = slot.layer == layerNumber && slot.level == levelNumber;

    if (levelNumber == kInList) {
        if (stays) {
            layer.big[slot.position] = entry;
            return;
        }
        if (slot.layer >= 0) Remove(index);
        Admit();
        slot.layer = static_cast<std::int8_t>(layerNumber);
        slot.level = kInList;
        slot.position = static_cast<std::uint32_t>(layer.big.size());
        layer.big.push_back(entry);
        occupied_ |= layerBit;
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
        if (level.few.size() < kFew) {
            Admit();
            slot.layer = static_cast<std::int8_t>(layerNumber);
            slot.level = levelNumber;
            slot.cell = kInFew;
            slot.position = static_cast<std::uint32_t>(level.few.size());
            level.few.push_back(entry);
            ++level.count;
            occupied_ |= layerBit;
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
        occupied_ |= layerBit;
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
        Slot& slot = slots_[entry.index];
        slot.cell = cell;
        slot.position = static_cast<std::uint32_t>(level.cells[cell].size());
        AddToCell(level, cell, entry);
    }
    level.few.clear();
}

void BroadphaseGrid::Remove(std::uint32_t index) {
    if (!Contains(index)) return;
    Slot& slot = slots_[index];
    Layer& layer = layers_[slot.layer];
    if (slot.level == kInList) {
        const Entry& last = layer.big.back();
        slots_[last.index].position = slot.position;
        layer.big[slot.position] = last;
        layer.big.pop_back();
    } else {
        Level& level = layer.levels[slot.level];
        if (slot.cell == kInFew) {
            const Entry& last = level.few.back();
            slots_[last.index].position = slot.position;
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
    if (empty) occupied_ &= ~(1u << static_cast<unsigned>(slot.layer));
    slot.layer = -1;
    --filed_;
}

void BroadphaseGrid::Reserve(std::size_t colliders) {
    if (slots_.capacity() < colliders) slots_.reserve(colliders);
    if (!fewReserved_) {
        // A level's short list never holds more than kFew: its room is made once.
        for (Layer& layer : layers_) {
            for (Level& level : layer.levels) level.few.reserve(kFew);
        }
        fewReserved_ = true;
    }
    if (spare_.capacity() < colliders) spare_.reserve(colliders * 2);
    while (buffers_ < colliders) {
        spare_.emplace_back().reserve(kCellReserve);
        ++buffers_;
    }
}

void BroadphaseGrid::Admit() {
    ++filed_;
    if (buffers_ >= filed_) return;
    ++buffers_;
    // Every buffer may end up spare at once.
    if (spare_.capacity() < buffers_) spare_.reserve(buffers_ * 2);
    spare_.emplace_back().reserve(kCellReserve);
}

void BroadphaseGrid::AddToCell(Level& level, std::uint32_t cell, const Entry& entry) {
    std::vector<Entry>& entries = level.cells[cell];
    if (entries.capacity() == 0) {
        if (!spare_.empty()) {
            entries = std::move(spare_.back());
            spare_.pop_back();
        } else {
            entries.reserve(kCellReserve);
            ++buffers_;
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
        slots_[entries[position].index].position = position;
    }
    entries.pop_back();
    if (entries.empty()) {
        spare_.push_back(std::move(entries));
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
    if (level.width >= kMaxSide && level.height >= kMaxSide) return;  // clamped from here on

    long long x0 = x, z0 = z, x1 = x, z1 = z;
    int side = kFirstSide;
    long long centreX = x;
    long long centreZ = z;
    if (level.width > 0) {
        const long long oldX0 = level.originX, oldZ0 = level.originZ;
        const long long oldX1 = oldX0 + level.width - 1, oldZ1 = oldZ0 + level.height - 1;
        x0 = std::min(x0, oldX0);
        z0 = std::min(z0, oldZ0);
        x1 = std::max(x1, oldX1);
        z1 = std::max(z1, oldZ1);
        side = std::min(std::max(level.width, level.height) * 2, kMaxSide);
        // Centre the grid on all it must cover when that fits; otherwise stay where the grid
        // has been (a far outlier is clamped to the border rather than pulling the grid away).
        // The grid reaches one cell further below its centre than above it, so the centre leans
        // half a cell up: an extent of side - 1 cells would otherwise lose its last column or row.
        const bool fits = x1 - x0 < side && z1 - z0 < side;
        centreX = fits ? (x0 + x1 + 1) / 2 : (oldX0 + oldX1) / 2;
        centreZ = fits ? (z0 + z1 + 1) / 2 : (oldZ0 + oldZ1) / 2;
    }
    std::vector<std::vector<Entry>> old = std::move(level.cells);
    level.originX = static_cast<int>(std::clamp(centreX - side / 2, -kCoordinateLimit, kCoordinateLimit));
    level.originZ = static_cast<int>(std::clamp(centreZ - side / 2, -kCoordinateLimit, kCoordinateLimit));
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
            Slot& slot = slots_[entry.index];
            slot.cell = cell;
            slot.position = static_cast<std::uint32_t>(level.cells[cell].size());
            AddToCell(level, cell, entry);
        }
    }
    for (std::vector<Entry>& entries : old) {
        if (entries.capacity() == 0) continue;
        entries.clear();
        spare_.push_back(std::move(entries));
    }
}

}  // namespace Platform::PhysicsDetail
