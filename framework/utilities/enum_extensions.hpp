#pragma once
// Helpers for flag enumerations: naming, splitting and parsing their members.
//
// An enumeration takes part by naming its members with the engine's enum description, the ADL
// function that data files already use (see platform/scene/field_visitor.hpp):
//
//   enum class Layers : std::int32_t { None = 0, Ground = 1, Water = 2, Both = 3, Air = 4 };
//   std::span<const Platform::EnumEntry> DescribeEnum(Layers);   // None, Ground, ...
//   FENNOWCRAFT_FLAG_OPERATORS(Layers)                            // |, &, ^, ~ and friends
//
// A type's members are its described members in ascending order of their values taken as
// unsigned numbers of the underlying width (so negative values come last); members with equal
// values keep their described order. A member is single-bit when exactly one bit of that
// unsigned value is set.
//
// The member list of a type is built once, on first use, and lives for the whole run.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/utilities/utility_errors.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Fennowcraft {

// An enumeration whose members are described by `DescribeEnum`.
template <typename E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
    { DescribeEnum(e) } -> std::convertible_to<std::span<const Platform::EnumEntry>>;
};

// One member of an enumeration.
template <typename E>
struct EnumMember {
    std::string_view name;
    E value;
};

class EnumExtensions {
public:
    // The value's bits as an unsigned number of the enumeration's width.
    template <typename E>
    requires std::is_enum_v<E>
    static constexpr auto Bits(E value) {
        return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
    }

    // The value is not 0 and has exactly one bit set.
    template <typename E>
    requires std::is_enum_v<E>
    static constexpr bool IsExactlyOneBitSet(E value) {
        const auto bits = Bits(value);
        return bits != 0 && (bits & (bits - 1)) == 0;
    }

    // Every bit of `flags` is set in `value` (always true for an empty `flags`).
    template <typename E>
    requires std::is_enum_v<E>
    static constexpr bool HasAllFlags(E value, E flags) { return (Bits(value) & Bits(flags)) == Bits(flags); }

    // The names of the single-bit members set in `value`, in member order, joined with ", ";
    // empty when none is set. Composite members are never named, even when `value` equals one.
    // Throws InvalidCastError when the underlying type is not a 32-bit signed integer.
    template <DescribedEnum T>
    static std::string FlagsToString(T value);

    // The members whose bits make up `value`, taken greedily from the highest member down, so a
    // composite member is preferred to its parts; in ascending member order. Empty when `value`
    // holds a bit that no member covers. For 0: the zero member alone when the type has one,
    // else empty.
    template <DescribedEnum T>
    static std::vector<T> GetFlags(T value) {
        return FlagsFrom(value, Members<T>());
    }

    // The same, built only from the single-bit members of `GetFlagValues`.
    template <DescribedEnum T>
    static std::vector<T> GetIndividualFlags(T value);

    // The members whose value is a positive power of two, in member order; a duplicate value is
    // listed each time. A lazy view over the type's member list: it allocates nothing.
    template <DescribedEnum T>
    static auto GetFlagValues() {
        return Members<T>() |
               std::views::filter([](const EnumMember<T>& m) { return IsPositiveSingleBit(m.value); }) |
               std::views::transform([](const EnumMember<T>& m) { return m.value; });
    }

    // The member named exactly (case-sensitively) by the text, else `defaultValue`: also for an
    // absent or empty text and for numeric text.
    template <DescribedEnum TEnum>
    static TEnum ToEnum(std::optional<std::string_view> strEnumValue, TEnum defaultValue);

    // The type's members in member order.
    template <DescribedEnum T>
    static std::span<const EnumMember<T>> Members();

private:
    template <typename E>
    static constexpr bool IsPositiveSingleBit(E value) {
        return static_cast<std::underlying_type_t<E>>(value) > 0 && IsExactlyOneBitSet(value);
    }

    template <DescribedEnum T, typename Candidates>
    static std::vector<T> FlagsFrom(T value, const Candidates& candidates);
};

// --- Implementation ------------------------------------------------------------------------------

template <DescribedEnum T>
std::span<const EnumMember<T>> EnumExtensions::Members() {
    static const std::vector<EnumMember<T>> members = [] {
        std::vector<EnumMember<T>> list;
        for (const Platform::EnumEntry& entry : DescribeEnum(T{})) {
            using U = std::underlying_type_t<T>;
            list.push_back({entry.name, static_cast<T>(static_cast<U>(entry.value))});
        }
        std::ranges::stable_sort(list, {}, [](const EnumMember<T>& m) { return Bits(m.value); });
        return list;
    }();
    return members;
}

template <DescribedEnum T>
std::string EnumExtensions::FlagsToString(T value) {
    if constexpr (!std::is_same_v<std::underlying_type_t<T>, std::int32_t>) {
        (void)value;
        throw InvalidCastError("FlagsToString needs an enumeration with a 32-bit signed underlying type");
    } else {
        std::string text;
        for (const EnumMember<T>& member : Members<T>()) {
            if (!IsExactlyOneBitSet(member.value) || !HasAllFlags(value, member.value)) continue;
            if (!text.empty()) text += ", ";
            text += member.name;
        }
        return text;
    }
}

template <DescribedEnum T>
std::vector<T> EnumExtensions::GetIndividualFlags(T value) {
    static const std::vector<EnumMember<T>> singles = [] {
        std::vector<EnumMember<T>> list;
        for (const EnumMember<T>& member : Members<T>()) {
            if (IsPositiveSingleBit(member.value)) list.push_back(member);
        }
        return list;
    }();
    return FlagsFrom(value, singles);
}

template <DescribedEnum T, typename Candidates>
std::vector<T> EnumExtensions::FlagsFrom(T value, const Candidates& candidates) {
    auto bits = Bits(value);
    std::vector<T> results;
    for (std::size_t i = candidates.size(); i-- > 0;) {
        const auto candidate = Bits(candidates[i].value);
        if (i == 0 && candidate == 0) break;
        if ((bits & candidate) == candidate) {
            results.push_back(candidates[i].value);
            bits = static_cast<decltype(bits)>(bits - candidate);
        }
    }
    if (bits != 0) return {};
    if (Bits(value) != 0) {
        std::ranges::reverse(results);
        return results;
    }
    if (!candidates.empty() && Bits(candidates[0].value) == 0) return {candidates[0].value};
    return {};
}

template <DescribedEnum TEnum>
TEnum EnumExtensions::ToEnum(std::optional<std::string_view> strEnumValue, TEnum defaultValue) {
    if (!strEnumValue || strEnumValue->empty()) return defaultValue;
    for (const EnumMember<TEnum>& member : Members<TEnum>()) {
        if (member.name == *strEnumValue) return member.value;
    }
    return defaultValue;
}

}  // namespace Fennowcraft

// Bitwise operators for a flag enumeration, defined beside it so that argument-dependent lookup
// finds them from any namespace. Use once, in the enumeration's own namespace.
#define FENNOWCRAFT_FLAG_OPERATORS(E)                                                 \
    [[nodiscard]] constexpr E operator|(E a, E b) {                                   \
        using U = std::underlying_type_t<E>;                                          \
        return static_cast<E>(static_cast<U>(static_cast<U>(a) | static_cast<U>(b))); \
    }                                                                                 \
    [[nodiscard]] constexpr E operator&(E a, E b) {                                   \
        using U = std::underlying_type_t<E>;                                          \
        return static_cast<E>(static_cast<U>(static_cast<U>(a) & static_cast<U>(b))); \
    }                                                                                 \
    [[nodiscard]] constexpr E operator^(E a, E b) {                                   \
        using U = std::underlying_type_t<E>;                                          \
        return static_cast<E>(static_cast<U>(static_cast<U>(a) ^ static_cast<U>(b))); \
    }                                                                                 \
    [[nodiscard]] constexpr E operator~(E a) {                                        \
        using U = std::underlying_type_t<E>;                                          \
        return static_cast<E>(static_cast<U>(~static_cast<U>(a)));                    \
    }                                                                                 \
    constexpr E& operator|=(E& a, E b) { return a = a | b; }                          \
    constexpr E& operator&=(E& a, E b) { return a = a & b; }                          \
    constexpr E& operator^=(E& a, E b) { return a = a ^ b; }
