/*
 * Checks the synthesised sound effects, the bank that serves them by kind and take, and the rules
 * that choose a kind from object names. Loops run over the enum by index up to SOUND_KIND_COUNT,
 * so a kind added within that range is covered without editing them. Direct synthesis is the
 * reference for the bank, which works because equal arguments give equal samples.
 */
#include "platform/audio/sound_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/audio/sound_kind.hpp"

namespace Platform {
namespace {

// Covers the half-open range [from, to) and stops at the clip's end, so an oversized `to` is
// harmless and an empty range gives 0.
float Peak(const SoundClip& clip, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < clip.samples.size(); ++i)
        peak = std::max(peak, std::abs(clip.samples[i]));
    return peak;
}

// Root mean square, a measure of loudness over the whole clip. The sum is kept in double so small
// squares are not lost over many samples, and the divisor is at least 1, so an empty clip gives 0
// and not NaN.
float Rms(const SoundClip& clip) {
    double sum = 0.0;
    for (float s : clip.samples) sum += static_cast<double>(s) * static_cast<double>(s);
    return static_cast<float>(
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(clip.samples.size(), 1))));
}

TEST(SoundSynth, EveryKindIsAShortAudibleClickFreeClipInRange) {
    for (std::size_t k = 0; k < SOUND_KIND_COUNT; ++k) {
        const auto kind = static_cast<SoundKind>(k);
        SCOPED_TRACE(std::string(SoundKindName(kind)));
        for (int rate : {22050, 44100, 48000}) {
            const SoundClip clip = Synthesize(kind, rate, 0);
            EXPECT_EQ(clip.sampleRate, rate);
            EXPECT_GE(clip.Seconds(), 0.02f);
            EXPECT_LE(clip.Seconds(), 1.5f);
            EXPECT_LE(Peak(clip, 0, clip.samples.size()), 1.0f);
            EXPECT_GT(Rms(clip), 0.02f) << "too quiet to hear";
            // Samples in one millisecond, rounded down: 22050 gives 22, 44100 gives 44, 48000
            // gives 48.
            const auto ms = static_cast<std::size_t>(rate / 1000);
            EXPECT_LT(Peak(clip, 0, ms), 0.4f) << "clicks at the start";
            // The subtraction is unsigned and relies on the clip being longer than a millisecond;
            // the 0.02 s minimum is 441 samples at 22050.
            EXPECT_LT(Peak(clip, clip.samples.size() - ms, clip.samples.size()), 0.4f) << "clicks at the end";
        }
    }
}

TEST(SoundSynth, IsDeterministicAndTakesDiffer) {
    const SoundClip a = Synthesize(SoundKind::Explosion, 44100, 1);
    const SoundClip b = Synthesize(SoundKind::Explosion, 44100, 1);
    // Differs from the others in the take number alone, so a difference in samples can come from
    // nothing else.
    const SoundClip other = Synthesize(SoundKind::Explosion, 44100, 2);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, other.samples);
}

TEST(SoundSynth, RefusesRatesOutsideTheSupportedRange) {
    EXPECT_THROW(Synthesize(SoundKind::Bite, 7999), std::invalid_argument);
    EXPECT_THROW(Synthesize(SoundKind::Bite, 0), std::invalid_argument);
    EXPECT_THROW(Synthesize(SoundKind::Bite, 200000), std::invalid_argument);
    // A cast can yield a kind with no enumerator; it is refused with the same exception type as a
    // bad rate.
    EXPECT_THROW(Synthesize(static_cast<SoundKind>(200), 44100), std::invalid_argument);
}

TEST(SoundSynth, BankHoldsEveryKindAndTake) {
    const SoundBank bank(22050);
    for (std::size_t k = 0; k < SOUND_KIND_COUNT; ++k) {
        // Take numbers wrap: v at or above VARIANTS must give the same clip as v % VARIANTS.
        for (std::uint32_t v = 0; v < 5; ++v) {
            const SoundClip& clip = bank.Get(static_cast<SoundKind>(k), v);
            EXPECT_EQ(clip.samples,
                      Synthesize(static_cast<SoundKind>(k), 22050, v % SoundBank::VARIANTS).samples);
        }
    }
}

TEST(SoundKindNames, RoundTripAndKeywordsPickTheFittingSound) {
    for (std::size_t k = 0; k < SOUND_KIND_COUNT; ++k) {
        const auto kind = static_cast<SoundKind>(k);
        // The lookup returns an optional; an empty one compares unequal to the kind, so a failed
        // lookup fails here too.
        EXPECT_EQ(SoundKindFromName(SoundKindName(kind)), kind);
    }
    EXPECT_EQ(SoundKindFromName("bite"), std::nullopt);

    struct Case {
        std::string_view name;
        std::string_view parent;
        std::optional<SoundKind> kind;
    };
    // The rows also fix which word wins. "BiteMiss" holds an attack and a miss and gives Whoosh.
    // "Impact" is a Hit under "Projectile" but an Explosion under "ProjectileExplosive", so the
    // parent can change the result. "ZombieSpawn" sounds, while "Model" under "Zombie" does not.
    const Case cases[] = {
        {"BiteHit", "Feedback", SoundKind::Bite},
        {"BiteMiss", "Feedback", SoundKind::Whoosh},
        {"PunchHit", "", SoundKind::Punch},
        {"PunchMiss", "", SoundKind::Whoosh},
        {"Dash", "", SoundKind::Dash},
        {"GrappleFeedback", "", SoundKind::Grapple},
        {"VomitSplash", "", SoundKind::Vomit},
        {"Graphics", "VomitPool", SoundKind::Vomit},
        {"Muzzle", "Gun", SoundKind::Shot},
        {"Impact", "Projectile", SoundKind::Hit},
        {"Impact", "ProjectileExplosive", SoundKind::Explosion},
        {"Dust", "BreakableWall", SoundKind::Explosion},
        {"Death", "Feedback", SoundKind::Death},
        {"Damaged", "Feedback", SoundKind::Hit},
        {"Attack", "Feedback", SoundKind::Bite},
        {"Healed", "", SoundKind::Heal},
        {"Berserk", "", SoundKind::Berserk},
        {"ZombieSpawn", "", SoundKind::Spawn},
        {"ExitBurst", "", SoundKind::Win},
        {"Soldier", "", std::nullopt},
        {"Model", "Zombie", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundForName(c.name, c.parent), c.kind) << c.name << " under " << c.parent;
}

}  // namespace
}  // namespace Platform
