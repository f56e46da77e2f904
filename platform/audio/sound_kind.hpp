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
    Spawn,      // a zombie joins the horde
    Win,
    Lose,
    Click,      // a UI button
};

inline constexpr std::size_t kSoundKindCount = 16;

// The data-file name of a kind ("Bite", ...), and back (exact, case-sensitive).
std::string_view SoundKindName(SoundKind kind);
std::optional<SoundKind> SoundKindFromName(std::string_view name);
std::span<const EnumEntry> DescribeEnum(SoundKind);

// The sound that fits a feedback or effect named `name` (an object name such as "BiteHit",
// "PunchMiss", "Death", "ShootFeedback"), by keywords, case-insensitive; nullopt when nothing
// fits. Misses win over hits ("BiteMiss" is a whoosh), then the most specific action.
std::optional<SoundKind> SoundForName(std::string_view name);

} // namespace Platform
