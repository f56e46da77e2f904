#include "platform/scene/object.hpp"

#include <array>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Platform {

namespace {

// One pool per 16-byte size class up to 4 KB; bigger objects are rare and go to the heap.
// Objects bigger than two cache lines take whole lines, so that the fields a frame reads first
// (which come first in the hot types) span as few lines as they can. Freed blocks are reused by
// the next object of their class, newest first; the runs themselves are kept for the process's
// life. Under the address sanitizer every object goes to the heap so that it can still see a
// use after free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif
#else
constexpr bool POOLED = true;
#endif

constexpr std::size_t GRAIN = 16;
constexpr std::size_t LINE = 64;
constexpr std::size_t LARGEST_POOLED = 4096;
constexpr std::size_t RUN_BYTES = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free;
    std::byte* next;
    std::byte* end;
};

// Zero-initialised static storage with no destructor: objects destroyed at process exit, after
// any other static, can still give their blocks back.
std::array<SizeClass, LARGEST_POOLED / GRAIN + 1> sizeClasses;

std::size_t ClassOf(std::size_t size) { return (size + GRAIN - 1) / GRAIN; }

// Runs are cut from 2 MB pieces on 2 MB boundaries, which the kernel may back with huge pages:
// the frame's walks over thousands of objects then need few page-table walks of their own (with
// 4,000 zombies about a twelfth of the frame).
constexpr std::size_t PIECE_BYTES = 2 * 1024 * 1024;
static_assert(PIECE_BYTES % RUN_BYTES == 0);
std::byte* pieceNext = nullptr;
std::byte* pieceEnd = nullptr;

std::byte* NewRun() {
    if (pieceNext == pieceEnd) {
        void* piece = std::aligned_alloc(PIECE_BYTES, PIECE_BYTES);
        if (piece == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(piece, PIECE_BYTES, MADV_HUGEPAGE);  // only a hint: without it, plain pages
#endif
        pieceNext = static_cast<std::byte*>(piece);
        pieceEnd = pieceNext + PIECE_BYTES;
    }
    std::byte* run = pieceNext;
    pieceNext += RUN_BYTES;
    return run;
}

std::size_t BlockBytes(std::size_t size) {
    const std::size_t grain = size > 2 * LINE ? LINE : GRAIN;
    return (size + grain - 1) / grain * grain;
}

// Never destroyed: objects held by function-local stores (settings assets, templates) can be
// destroyed at process exit after this list would be, and still return their slot here.
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}

}  // namespace

void* Object::operator new(std::size_t size) {
    if (!POOLED || size > LARGEST_POOLED) return ::operator new(size);
    SizeClass& pool = sizeClasses[ClassOf(size)];
    if (FreeBlock* block = pool.free) {
        pool.free = block->next;
        return block;
    }
    const std::size_t blockBytes = BlockBytes(size);
    if (pool.next == pool.end) {
        const std::size_t runBytes = RUN_BYTES - RUN_BYTES % blockBytes;
        pool.next = NewRun();
        pool.end = pool.next + runBytes;
    }
    void* memory = pool.next;
    pool.next += blockBytes;
    return memory;
}

void Object::operator delete(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    if (!POOLED || size > LARGEST_POOLED) {
        ::operator delete(memory, size);
        return;
    }
    SizeClass& pool = sizeClasses[ClassOf(size)];
    pool.free = new (memory) FreeBlock{pool.free};
}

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
