/*
 * Checks helpers that list, split, format and parse enum values, using four sample enums. Each
 * sample is paired with a DescribeEnum overload returning its name and value table, placed in the
 * enum's own namespace so argument-dependent lookup can reach it from a template. The tables
 * repeat the enumerators by hand, so an enum and its table must change together. The tests then
 * compare the helpers' results with lists worked out from those values.
 */
#include "framework/utilities/enum_extensions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace EnumSamples {

// AB is exactly A | B (1 | 2 = 3), which lets the tests tell composite members from single-bit
// ones. Value 8 is left without a member because several cases use it as an uncovered bit.
enum class Flags : std::int32_t { None = 0, A = 1, B = 2, AB = 3, C = 4 };

// Declared out of value order, with a duplicate single-bit value, a negative member and a
// composite: the member order is by unsigned value.
enum class Mixed : std::int32_t {
    High = std::numeric_limits<std::int32_t>::min(),  // 0x80000000: one bit, but negative
    // As an unsigned 32-bit value this is 0xFFFFFFFF, so it sorts last, after High at 0x80000000.
    All = -1,
    Four = 4,
    One = 1,
    Uno = 1,
    Five = 5,
};

// No zero member.
enum class NoZero : std::int32_t { X = 1, Y = 2 };

// An unsigned 8-bit enum for checking widths other than 32 bits. Hi is the top bit, yet 128 stays
// positive here, unlike Mixed::High.
enum class Small : std::uint8_t { None = 0, Lo = 1, Hi = 128, Both = 129 };

// The unnamed parameter only selects the overload. The table is static, so the returned span stays
// valid after the call.
std::span<const Platform::EnumEntry> DescribeEnum(Flags) {
    static constexpr std::array<Platform::EnumEntry, 5> ENTRIES{{
        {"None", 0},
        {"A", 1},
        {"B", 2},
        {"AB", 3},
        {"C", 4},
    }};
    return ENTRIES;
}

std::span<const Platform::EnumEntry> DescribeEnum(Mixed) {
    // Kept in declaration order, so the unsigned order expected by the first test has to come from
    // the helper and not from this table.
    static constexpr std::array<Platform::EnumEntry, 6> ENTRIES{{
        {"High", std::numeric_limits<std::int32_t>::min()},
        {"All", -1},
        {"Four", 4},
        {"One", 1},
        {"Uno", 1},
        {"Five", 5},
    }};
    return ENTRIES;
}

std::span<const Platform::EnumEntry> DescribeEnum(NoZero) {
    static constexpr std::array<Platform::EnumEntry, 2> ENTRIES{{{"X", 1}, {"Y", 2}}};
    return ENTRIES;
}

std::span<const Platform::EnumEntry> DescribeEnum(Small) {
    static constexpr std::array<Platform::EnumEntry, 4> ENTRIES{
        {{"None", 0}, {"Lo", 1}, {"Hi", 128}, {"Both", 129}}};
    return ENTRIES;
}

// Scoped enums have no built-in bitwise operators, so the tests that combine Flags values or
// complement Small depend on these two lines.
FENNOWCRAFT_FLAG_OPERATORS(Flags)
FENNOWCRAFT_FLAG_OPERATORS(Small)

}  // namespace EnumSamples

namespace {

using EnumSamples::Flags;
using EnumSamples::Mixed;
using EnumSamples::NoZero;
using EnumSamples::Small;
using Fennowcraft::EnumExtensions;

// Copies a range into a vector so that it can be compared with an expected list. E does not appear
// in the parameter, so callers must name it.
template <typename E>
std::vector<E> ToVector(auto&& range) {
    std::vector<E> out;
    for (E value : range) out.push_back(value);
    return out;
}

TEST(EnumExtensions, MembersAreInUnsignedValueOrder) {
    std::vector<std::string> names;
    for (const auto& member : EnumExtensions::Members<Mixed>()) names.emplace_back(member.name);
    // The order is 1, 1, 4, 5, 0x80000000, 0xFFFFFFFF; One and Uno tie and keep their table order.
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Uno", "Four", "Five", "High", "All"}));
}

TEST(EnumExtensions, FlagsToStringNamesSetSingleBitMembers) {
    struct Case {
        Flags value;
        const char* text;
    };
    // Composites are spelled out by their bits, so AB gives "A, B". Bits without a member are
    // dropped: 12 is 8 + 4, and only 4 has a name, giving "C".
    for (const Case& c :
         {Case{Flags::A | Flags::C, "A, C"}, Case{Flags::AB, "A, B"}, Case{Flags::None, ""},
          Case{Flags::B, "B"}, Case{static_cast<Flags>(8), ""}, Case{static_cast<Flags>(12), "C"}}) {
        EXPECT_EQ(EnumExtensions::FlagsToString(c.value), c.text) << static_cast<int>(c.value);
    }
    // Duplicates are each named; the negative single-bit member counts as one bit here.
    EXPECT_EQ(EnumExtensions::FlagsToString(Mixed::All), "One, Uno, Four, High");
}

TEST(EnumExtensions, FlagsToStringNeedsAThirtyTwoBitSignedEnum) {
    // Lo is a valid single-bit member, so the exception comes from the 8-bit underlying type and
    // not from the value.
    EXPECT_THROW(EnumExtensions::FlagsToString(Small::Lo), Fennowcraft::InvalidCastError);
}

TEST(EnumExtensions, GetFlagsPrefersCompositeMembers) {
    struct Case {
        Flags value;
        std::vector<Flags> flags;
        std::vector<Flags> individual;
    };
    // For AB | C = 7, AB already covers bits 1 and 2, so A and B are not listed again and C
    // supplies the rest. For 9 = 8 + 1, bit 8 stays uncovered and the whole result is empty, even
    // though A matches.
    const std::vector<Case> cases{
        {Flags::AB, {Flags::AB}, {Flags::A, Flags::B}},
        {Flags::AB | Flags::C, {Flags::AB, Flags::C}, {Flags::A, Flags::B, Flags::C}},
        {Flags::A | Flags::C, {Flags::A, Flags::C}, {Flags::A, Flags::C}},
        {Flags::None, {Flags::None}, {}},  // the zero member is not single-bit
        {static_cast<Flags>(8), {}, {}},   // a bit no member covers
        {static_cast<Flags>(9), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        EXPECT_EQ(EnumExtensions::GetFlags(c.value), c.flags);
        EXPECT_EQ(EnumExtensions::GetIndividualFlags(c.value), c.individual);
    }
}

TEST(EnumExtensions, GetFlagsOfZeroWithoutAZeroMemberIsEmpty) {
    // Zero is no member of NoZero, but the fixed underlying type makes the cast well defined.
    EXPECT_TRUE(EnumExtensions::GetFlags(static_cast<NoZero>(0)).empty());
    EXPECT_EQ(EnumExtensions::GetFlags(NoZero::X), std::vector<NoZero>{NoZero::X});
}

TEST(EnumExtensions, GetFlagsWorksForOtherWidths) {
    EXPECT_EQ(EnumExtensions::GetFlags(Small::Both), std::vector<Small>{Small::Both});
    EXPECT_EQ(EnumExtensions::GetIndividualFlags(Small::Both), (std::vector<Small>{Small::Lo, Small::Hi}));
    // The top bit of an unsigned type is a positive power of two.
    EXPECT_EQ(ToVector<Small>(EnumExtensions::GetFlagValues<Small>()),
              (std::vector<Small>{Small::Lo, Small::Hi}));
}

TEST(EnumExtensions, GetFlagValuesListsPositivePowersOfTwo) {
    EXPECT_EQ(ToVector<Flags>(EnumExtensions::GetFlagValues<Flags>()),
              (std::vector<Flags>{Flags::A, Flags::B, Flags::C}));
    // Duplicates each time; negative and composite members never.
    EXPECT_EQ(ToVector<Mixed>(EnumExtensions::GetFlagValues<Mixed>()),
              (std::vector<Mixed>{Mixed::One, Mixed::Uno, Mixed::Four}));
    // The negative one-bit member is not among the individual flags, so a value holding it
    // cannot be split into them.
    EXPECT_TRUE(EnumExtensions::GetIndividualFlags(Mixed::High).empty());
}

TEST(EnumExtensions, ToEnumMatchesNamesExactly) {
    struct Case {
        std::optional<std::string_view> text;
        Flags expected;
    };
    // C is the fallback and no case passes the text "C", so a result of C means the text was not
    // matched. Other case, digits, padding and comma-separated lists are not interpreted.
    for (const Case& c :
         {Case{"B", Flags::B}, Case{"AB", Flags::AB}, Case{"b", Flags::C}, Case{"2", Flags::C},
          Case{"", Flags::C}, Case{std::nullopt, Flags::C}, Case{" B", Flags::C}, Case{"A, B", Flags::C}}) {
        EXPECT_EQ(EnumExtensions::ToEnum(c.text, Flags::C), c.expected) << c.text.value_or("<absent>");
    }
}

TEST(EnumExtensions, BitHelpersAndOperators) {
    // Checking at compile time also requires these helpers and operators to stay constexpr.
    static_assert(EnumExtensions::IsExactlyOneBitSet(Flags::C));
    static_assert(!EnumExtensions::IsExactlyOneBitSet(Flags::AB));
    static_assert(!EnumExtensions::IsExactlyOneBitSet(Flags::None));
    static_assert(EnumExtensions::IsExactlyOneBitSet(Mixed::High));
    static_assert(EnumExtensions::HasAllFlags(Flags::AB | Flags::C, Flags::AB));
    // A & AB is 1, not 3, so sharing some of the bits is not enough.
    static_assert(!EnumExtensions::HasAllFlags(Flags::A, Flags::AB));
    static_assert((Flags::AB & ~Flags::A) == Flags::B);
    static_assert((Flags::AB ^ Flags::C) == static_cast<Flags>(7));
    // The operand is promoted to int, where ~0 is -1; the result must be narrowed back to 8 bits
    // to equal 255.
    static_assert(~Small::None == static_cast<Small>(255));
    Flags value = Flags::A;
    value |= Flags::C;
    // A | C is 5, and masking with ~A clears bit 1, leaving 4.
    value &= ~Flags::A;
    EXPECT_EQ(value, Flags::C);
}

}  // namespace
