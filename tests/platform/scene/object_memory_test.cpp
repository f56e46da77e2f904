// Where objects live: those of one size follow each other in memory in creation order (the big
// ones each from a cache line's start), a freed one's place goes to the next of its size, and
// sizes or alignments the pools do not serve still work.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace {

using namespace Platform;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// A size no other type in the suite has, so that nothing else shares its pool.
class Wide : public Component {
public:
    std::array<std::byte, 2992> payload{};
};

class alignas(128) OverAligned : public Component {
public:
    int value = 7;
};

class Huge : public Component {
public:
    std::array<std::byte, 64 * 1024> payload{};
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(ObjectMemoryTest, ObjectsOfOneSizeFollowEachOtherAndReuseFreedPlaces) {
    if (SANITIZED) GTEST_SKIP() << "the address sanitizer sees every object on the heap";
    std::vector<std::unique_ptr<Wide>> objects;
    for (int i = 0; i < 40; ++i) objects.push_back(std::make_unique<Wide>());
    // Each starts on a cache line of its own, right after the one before.
    const std::uintptr_t stride = (sizeof(Wide) + 63) / 64 * 64;
    int adjacent = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(Address(objects[i].get()) % 64, 0u);
        if (i > 0 && Address(objects[i].get()) == Address(objects[i - 1].get()) + stride) ++adjacent;
    }
    // A new run may start once within forty objects of this size.
    EXPECT_GE(adjacent, static_cast<int>(objects.size()) - 2);

    // A freed place is the next one handed out, and a handle to the freed object stays dead
    // when a new object moves in.
    Wide* freed = objects[17].get();
    Ref<Wide> stale = freed;
    objects[17].reset();
    EXPECT_FALSE(stale);
    objects[17] = std::make_unique<Wide>();
    EXPECT_EQ(objects[17].get(), freed);
    EXPECT_FALSE(stale);
    EXPECT_EQ(objects[17]->payload[0], std::byte{0});
}

TEST(ObjectMemoryTest, OverAlignedAndHugeObjectsWork) {
    std::vector<std::unique_ptr<OverAligned>> aligned;
    for (int i = 0; i < 8; ++i) aligned.push_back(std::make_unique<OverAligned>());
    for (const auto& object : aligned) {
        EXPECT_EQ(Address(object.get()) % alignof(OverAligned), 0u);
        EXPECT_EQ(object->value, 7);
    }
    auto huge = std::make_unique<Huge>();
    huge->payload.back() = std::byte{1};
    Ref<Huge> handle = huge.get();
    EXPECT_TRUE(handle);
    huge.reset();
    EXPECT_FALSE(handle);
}

}  // namespace
