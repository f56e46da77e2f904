#pragma once
// The abilities a slot of the player can hold. Stored by name or number in data files; any value
// outside the list maps to no ability.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/scene/field_visitor.hpp"

namespace Game::Player::Abilities {

enum class AbilityType : std::int32_t {
    None = 0,
    Bite = 1,
    Dash = 2,
    Grapple = 3,
    Vomit = 4,
    Punch = 5,
};

inline std::span<const Platform::EnumEntry> DescribeEnum(AbilityType) {
    static constexpr std::array<Platform::EnumEntry, 6> ENTRIES{{
        {"None", 0},
        {"Bite", 1},
        {"Dash", 2},
        {"Grapple", 3},
        {"Vomit", 4},
        {"Punch", 5},
    }};
    return ENTRIES;
}

}  // namespace Game::Player::Abilities
