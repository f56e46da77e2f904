/*
 * Checks the mixer with clips of one constant value, so an output sample shows directly the gain
 * applied to it. Play starts a voice or refuses it; Mix fills the buffer and moves the voices on.
 * At 1000 Hz one frame is a millisecond, and output is interleaved stereo, with frame f's left
 * sample at out[2 * f] and its right one next to it.
 */
#include "platform/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform {
namespace {

SoundClip Constant(float value, std::size_t samples, int rate = 1000) {
    SoundClip clip;
    clip.sampleRate = rate;
    clip.samples.assign(samples, value);
    return clip;
}

TEST(Mixer, PlaysAClipCentredAtEqualPowerAndThenFallsSilent) {
    Mixer mixer(1000);
    mixer.SetMasterVolume(1.0f);
    const SoundClip clip = Constant(0.25f, 101);
    ASSERT_TRUE(mixer.Play(clip, SoundKind::Hit, 1.0f, 0.0f, 1.0f));
    // Prefilled with 1, so a Mix that added to the buffer or left its silent tail untouched would
    // show.
    std::vector<float> out(2 * 200, 1.0f);
    mixer.Mix(out);
    // Centre pan: each side at full gain (constant power, normalised to 1 in the middle).
    EXPECT_NEAR(out[0], 0.25f, 1e-4f);
    EXPECT_NEAR(out[1], 0.25f, 1e-4f);
    EXPECT_NEAR(out[2 * 99], 0.25f, 1e-4f);
    EXPECT_EQ(out[2 * 150], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(Mixer, PansVolumesAndMutes) {
    Mixer mixer(1000);
    mixer.SetMasterVolume(1.0f);
    const SoundClip clip = Constant(0.2f, 500);
    mixer.Play(clip, SoundKind::Hit, 0.5f, 1.0f);
    std::vector<float> out(2 * 10);
    mixer.Mix(out);
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);  // hard right: nothing on the left
    // Constant power gives the square root of 2 at the edge when the centre is 1: 0.2 * 0.5 *
    // 1.414 is about 0.141.
    EXPECT_NEAR(out[1], 0.2f * 0.5f * 1.41421356f, 1e-4f);
    mixer.SetMuted(true);
    mixer.Mix(out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(mixer.ActiveVoices(), 1) << "muting keeps voices running";
}

TEST(Mixer, LimitsRetriggersVoicesPerKindAndStealsTheVoiceNearestItsEnd) {
    Mixer mixer(1000);
    const SoundClip clip = Constant(0.01f, 10000);
    EXPECT_TRUE(mixer.Play(clip, SoundKind::Bite));
    EXPECT_FALSE(mixer.Play(clip, SoundKind::Bite)) << "same kind again at once";
    // Lets 40 ms pass between tries. The ten blocks take 400 of the clip's 10000 frames, so no
    // voice ends and frees a place.
    std::vector<float> out(2 * 40);
    int started = 1;
    for (int i = 0; i < 10; ++i) {
        mixer.Mix(out);
        started += mixer.Play(clip, SoundKind::Bite) ? 1 : 0;
    }
    EXPECT_EQ(started, Mixer::PER_KIND);

    // Fill every voice; the next start replaces the voice nearest its end (the loud first one).
    Mixer full(1000);
    full.SetMasterVolume(1.0f);
    // After its first block the loud clip has 1960 frames left, while a quiet one starts with
    // 5000, so the loud voice stays nearest its end.
    const SoundClip first = Constant(0.5f, 2000);
    const SoundClip quiet = Constant(0.001f, 5000);
    std::vector<float> step(2 * 40);
    for (std::size_t i = 0; i < Mixer::VOICES; ++i) {
        // Cycling through the kinds keeps the per-kind limits from refusing a start before the
        // voices are full.
        ASSERT_TRUE(full.Play(i == 0 ? first : quiet, static_cast<SoundKind>(i % SOUND_KIND_COUNT))) << i;
        full.Mix(step);
    }
    EXPECT_EQ(full.ActiveVoices(), static_cast<int>(Mixer::VOICES));
    EXPECT_GT(step[0], 0.5f);
    ASSERT_TRUE(full.Play(quiet, SoundKind::Click));
    full.Mix(step);
    EXPECT_LT(step[0], 0.1f) << "the loud voice was the one taken";
    EXPECT_EQ(full.ActiveVoices(), static_cast<int>(Mixer::VOICES));
}

TEST(Mixer, KeepsLoudPileUpsWithinRangeAndResamplesForPitch) {
    Mixer mixer(1000);
    mixer.SetMasterVolume(1.0f);
    const SoundClip loud = Constant(1.0f, 1000);
    std::vector<float> out(2 * 10);
    // Different kinds, since repeating one at once would be refused. Eight full-scale voices would
    // sum to 8, yet the output has to stay between 0.9 and 1.
    for (std::size_t k = 0; k < 8; ++k) mixer.Play(loud, static_cast<SoundKind>(k));
    mixer.Mix(out);
    for (float s : out) {
        EXPECT_LE(std::abs(s), 1.0f);
        EXPECT_GT(s, 0.9f);
    }

    Mixer fast(1000);
    const SoundClip clip = Constant(0.1f, 101);
    // At pitch 2 the 101 samples last about 51 frames, so frame 45 sounds and frame 55 is silent.
    fast.Play(clip, SoundKind::Hit, 1.0f, 0.0f, 2.0f);
    std::vector<float> longer(2 * 100);
    fast.Mix(longer);
    EXPECT_NE(longer[2 * 45], 0.0f);
    EXPECT_EQ(longer[2 * 55], 0.0f) << "twice the pitch ends in half the time";
    EXPECT_EQ(fast.framesMixed(), 100U);
}

}  // namespace
}  // namespace Platform
