// A steady frame of a big fight allocates nothing: the 2,000-zombie level of the horde
// benchmark, past its warm-up, steps 300 frames under a counting allocator. Bites, shots, hit
// effects, deaths and corpses all happen in that window.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "game/enemies/enemy.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/joystick.hpp"
#include "tests/support/horde_level.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Counts every allocation of the executable while `counting` is set.
std::atomic<bool> counting{false};
// Atomic so that allocations made on other threads are counted too.
std::atomic<std::size_t> allocations{0};

void* Allocate(std::size_t size) {
    // Relaxed order is enough for a plain tally, as no other data is handed over through it.
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, which would look like a failure here, so at least one
    // byte is requested.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // alignment 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Replacement operators must stand in the global namespace and serve the whole executable, so code
// that runs inside a step is counted as well.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
// Both allocation paths return memory that free accepts, so the delete forms need neither the size
// nor the alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(SteadyFrameTest, ABigFightAllocatesNothingFrameAfterFrame) {
    constexpr int ZOMBIES = 2000;
    constexpr int FRAMES = 300;
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(HordeLevel::Json(ZOMBIES, ZOMBIES / 4), "horde.json", "Horde");
    Platform::Joystick* stick = Platform::FindObjectOfType<Platform::Joystick>();
    ASSERT_NE(stick, nullptr);
    std::int64_t frame = 0;
    // The frame number runs on into the measured loop, so the steering continues without a jump.
    for (; frame < HordeLevel::WARMUP_FRAMES; ++frame) {
        HordeLevel::Steer(*stick, frame);
        world.Step();
    }
    // Taken while counting is off, because the returned list itself allocates.
    const std::size_t enemiesBefore = Platform::FindObjectsOfType<Game::Enemy>().size();

    std::size_t worst = 0;
    std::size_t total = 0;
    int allocatingFrames = 0;
    for (int i = 0; i < FRAMES; ++i, ++frame) {
        HordeLevel::Steer(*stick, frame);
        // The tally is cleared before counting starts and only the step lies inside the counted
        // span; steering stays outside it.
        allocations = 0;
        counting = true;
        world.Step();
        counting = false;
        // Copied after counting stops. Frames with 3 and 1 allocations would give a total of 4, a
        // worst of 3 and two allocating frames, which tells a single burst from a steady leak of
        // calls.
        const std::size_t n = allocations;
        total += n;
        worst = std::max(worst, n);
        if (n > 0) ++allocatingFrames;
    }
    EXPECT_EQ(total, 0u) << allocatingFrames << " of " << FRAMES << " frames allocated, at most " << worst
                         << " times in one";
    // The window is a real fight, not an idle crowd: enemies fell in it.
    EXPECT_LT(Platform::FindObjectsOfType<Game::Enemy>().size(), enemiesBefore);
}

}  // namespace
