#pragma once
// What a zombie is doing this frame: walking behind the leader, or going for its target.

#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/field_visitor.hpp"

namespace Game {

enum class ZombieState : std::int32_t {
    FollowLeader = 0,
    Attack = 1,
};

inline std::span<const Platform::EnumEntry> DescribeEnum(ZombieState) {
    static constexpr std::array<Platform::EnumEntry, 2> ENTRIES{{{"FollowLeader", 0}, {"Attack", 1}}};
    return ENTRIES;
}

}  // namespace Game
