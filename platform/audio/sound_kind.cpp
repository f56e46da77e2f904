/*
 * Translates sound kinds to and from their names, and picks a kind for an object from words found
 * in its name or its parent's. ENTRIES serves the enum functions, by index in one direction and by
 * search in the other. KEYWORDS serves SoundForName, where the table's order settles which of
 * several matching words counts. Both tables are constants, so no call here changes any state.
 */
#include "platform/audio/sound_kind.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace Platform {

namespace {

// Entries must stand in the order of the enum's values, because SoundKindName uses the kind's
// number as the index.
constexpr std::array<EnumEntry, SOUND_KIND_COUNT> ENTRIES{{
    {"Bite", static_cast<std::int64_t>(SoundKind::Bite)},
    {"Hit", static_cast<std::int64_t>(SoundKind::Hit)},
    {"Punch", static_cast<std::int64_t>(SoundKind::Punch)},
    {"Whoosh", static_cast<std::int64_t>(SoundKind::Whoosh)},
    {"Shot", static_cast<std::int64_t>(SoundKind::Shot)},
    {"Explosion", static_cast<std::int64_t>(SoundKind::Explosion)},
    {"Dash", static_cast<std::int64_t>(SoundKind::Dash)},
    {"Grapple", static_cast<std::int64_t>(SoundKind::Grapple)},
    {"Vomit", static_cast<std::int64_t>(SoundKind::Vomit)},
    {"Death", static_cast<std::int64_t>(SoundKind::Death)},
    {"Heal", static_cast<std::int64_t>(SoundKind::Heal)},
    {"Berserk", static_cast<std::int64_t>(SoundKind::Berserk)},
    {"Spawn", static_cast<std::int64_t>(SoundKind::Spawn)},
    {"Win", static_cast<std::int64_t>(SoundKind::Win)},
    {"Lose", static_cast<std::int64_t>(SoundKind::Lose)},
    {"Click", static_cast<std::int64_t>(SoundKind::Click)},
}};

// Words must be lower case, since only the searched text is folded. Stems such as "fractur" cover
// both "Fracture" and "Fracturing".
struct Keyword {
    std::string_view word;
    SoundKind kind;
};

// First match wins: misses before the actions they miss, specific actions before generic hits,
// explosions before the impacts they make.
constexpr std::array<Keyword, 28> KEYWORDS{{
    {"miss", SoundKind::Whoosh},     {"swing", SoundKind::Whoosh},      {"bite", SoundKind::Bite},
    {"punch", SoundKind::Punch},     {"dash", SoundKind::Dash},         {"grapple", SoundKind::Grapple},
    {"vomit", SoundKind::Vomit},     {"puke", SoundKind::Vomit},        {"explo", SoundKind::Explosion},
    {"blast", SoundKind::Explosion}, {"fractur", SoundKind::Explosion}, {"shatter", SoundKind::Explosion},
    {"dust", SoundKind::Explosion},  {"impact", SoundKind::Hit},        {"shoot", SoundKind::Shot},
    {"shot", SoundKind::Shot},       {"muzzle", SoundKind::Shot},       {"death", SoundKind::Death},
    {"dead", SoundKind::Death},      {"died", SoundKind::Death},        {"heal", SoundKind::Heal},
    {"berserk", SoundKind::Berserk}, {"spawn", SoundKind::Spawn},       {"exit", SoundKind::Win},
    {"attack", SoundKind::Bite},     {"damag", SoundKind::Hit},         {"hit", SoundKind::Hit},
    {"hurt", SoundKind::Hit},
}};

// Tries the word at every offset that leaves room for it, so it also matches inside longer words.
// An empty word would match any text.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < word.size() && same; ++j) {
            // The cast matters because tolower is undefined for negative char values, which
            // non-ASCII bytes can be.
            same = std::tolower(static_cast<unsigned char>(text[i + j])) == word[j];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

// A number outside the table gives an empty view instead of reading past the end.
std::string_view SoundKindName(SoundKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < ENTRIES.size() ? ENTRIES[index].name : std::string_view{};
}

// The match is exact, case included: "Bite" is found, "bite" gives nullopt.
std::optional<SoundKind> SoundKindFromName(std::string_view name) {
    for (const EnumEntry& entry : ENTRIES) {
        if (entry.name == name) return static_cast<SoundKind>(entry.value);
    }
    return std::nullopt;
}

// The argument only selects the overload; the span points at static storage and stays valid.
std::span<const EnumEntry> DescribeEnum(SoundKind) { return ENTRIES; }

std::optional<SoundKind> SoundForName(std::string_view name, std::string_view parent) {
    for (const Keyword& keyword : KEYWORDS) {
        // Both names are tested for one keyword before the next is tried, so table order outranks
        // the object's own name: "Hit" under "PunchFeedback" gives Punch, and "PunchMiss" gives
        // Whoosh because "miss" comes first.
        if (ContainsIgnoringCase(name, keyword.word) || ContainsIgnoringCase(parent, keyword.word))
            return keyword.kind;
    }
    return std::nullopt;
}

}  // namespace Platform
