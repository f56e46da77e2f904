#include "platform/scene/object.hpp"

namespace Platform {

namespace {

// Never destroyed: objects held by function-local stores (settings assets, templates) can be
// destroyed at process exit after this list would be, and still return their slot here.
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}

}  // namespace

Object::Object() {
    auto& generations = Detail::objectGenerations;
    auto& free = FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<std::uint32_t>(generations.size());
        generations.push_back(1);
        // Every slot may come free at once: freeing an object never allocates.
        if (free.capacity() < generations.capacity()) free.reserve(generations.capacity());
    }
    _generation = generations[_slot];
}

Object::~Object() {
    // A new generation makes every handle to this object read as none; 0 is skipped so that a
    // wrapped counter can never match a default handle's generation.
    auto& generation = Detail::objectGenerations[_slot];
    generation = generation + 1 == 0 ? 1 : generation + 1;
    FreeSlots().push_back(_slot);
}

}  // namespace Platform
