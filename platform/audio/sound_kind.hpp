#pragma once
// The game's sounds, by what happens. Every kind is synthesized in code (sound_synth.hpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/scene/field_visitor.hpp"

namespace Platform {

enum class SoundKind : std::uint8_t {
    Bite,       // a zombie's or the leader's bite
    Hit,        // a blow that landed (damage taken)
    Punch,      // the leader's punch
    Whoosh,     // a swing that missed
    Shot,       // an enemy fires
    Explosion,  // a projectile's blast, a wall breaking apart
    Dash,
    Grapple,
    Vomit,
    Death,
    Heal,
    Berserk,
    Spawn,  // a zombie joins the horde
    Win,
    Lose,
    Click,  // a UI button
};

inline constexpr std::size_t SOUND_KIND_COUNT = 16;

// The data-file name of a kind ("Bite", ...), and back (exact, case-sensitive).
std::string_view SoundKindName(SoundKind kind);
std::optional<SoundKind> SoundKindFromName(std::string_view name);
std::span<const EnumEntry> DescribeEnum(SoundKind);

// The sound that fits a feedback or effect named `name` (an object name such as "BiteHit",
// "PunchMiss", "Death", "Muzzle") under a parent named `parent`, by keywords in either name,
// case-insensitive; nullopt when nothing fits. The keywords are ranked, and the best one found in
// either name wins: misses over hits ("BiteMiss" is a whoosh), specific actions over generic hits,
// explosions over impacts ("Impact" under "ProjectileExplosive" explodes); a zombie's "Attack"
// is its bite.
std::optional<SoundKind> SoundForName(std::string_view name, std::string_view parent = {});

}  // namespace Platform
