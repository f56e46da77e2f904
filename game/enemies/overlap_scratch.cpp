#include "game/enemies/overlap_scratch.hpp"

#include <cstddef>
#include <memory>

#include "platform/physics/physics.hpp"

namespace Game {

namespace {
constexpr std::size_t INITIAL_SIZE = 64;

constexpr std::size_t PREPARED_LISTS = 4;  // deeper than damage ever nests queries in practice

// Made before the game runs, so that the first explosion of a fight allocates nothing.
std::vector<std::unique_ptr<std::vector<Platform::Collider*>>> PrepareLists() {
    std::vector<std::unique_ptr<std::vector<Platform::Collider*>>> prepared;
    for (std::size_t i = 0; i < PREPARED_LISTS; ++i) {
        prepared.push_back(std::make_unique<std::vector<Platform::Collider*>>(INITIAL_SIZE));
    }
    return prepared;
}

std::vector<std::unique_ptr<std::vector<Platform::Collider*>>> lists = PrepareLists();
std::size_t depth = 0;

std::vector<Platform::Collider*>& Borrow() {
    if (depth == lists.size())
        lists.push_back(std::make_unique<std::vector<Platform::Collider*>>(INITIAL_SIZE));
    return *lists[depth++];
}
}  // namespace

OverlapScratch::OverlapScratch() : _list(Borrow()) {}

OverlapScratch::~OverlapScratch() { --depth; }

std::span<Platform::Collider* const> OverlapScratch::Sphere(const Platform::Vector3& center, float radius,
                                                            Platform::LayerMask mask,
                                                            Platform::QueryTriggerInteraction triggers) {
    int count = 0;
    for (;;) {
        count = Platform::Physics::OverlapSphereNonAlloc(center, radius, _list, mask, triggers);
        if (static_cast<std::size_t>(count) < _list.size()) break;
        _list.resize(_list.size() * 2);  // full: there may be more; ask again with room to spare
    }
    return {_list.data(), static_cast<std::size_t>(count)};
}

}  // namespace Game
