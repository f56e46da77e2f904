/*
 * Checks background music at three levels: the synthesised loops, their playback in the mixer, and
 * the calls Audio makes on its sink. The mixers run at 1000 frames per second on flat clips, so a
 * frame count reads as milliseconds and an output sample shows the gain directly. Mixing is also
 * what makes time pass, so the order of the Left calls matters. Audio keeps mood, volume and sink
 * between calls, so its test sets them up and lets go of the sink itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/music_synth.hpp"

namespace Platform {
namespace {

// Biggest jump between neighbouring samples, the yardstick for the loop's seam. Counting starts at
// 1, so a clip of fewer than two samples gives 0.
float LargestStep(const std::vector<float>& s) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    return largest;
}

TEST(MusicSynth, EachMoodIsADistinctSeamlessLoopBelowTheEffects) {
    for (const MusicMood mood : {MusicMood::Loading, MusicMood::Level}) {
        SCOPED_TRACE(std::string(MusicMoodName(mood)));
        const SoundClip clip = SynthesizeMusic(mood, 22050);
        // Fatal on failure, so front() and back() below are not reached with an empty clip.
        ASSERT_GE(clip.Seconds(), 4.0f);
        EXPECT_LE(clip.Seconds(), 20.0f);
        float peak = 0.0f;
        for (float s : clip.samples) peak = std::max(peak, std::abs(s));
        // The 1e-6 leaves room for float rounding when samples are scaled to the peak.
        EXPECT_LE(peak, MUSIC_PEAK + 1e-6f);
        EXPECT_GT(peak, MUSIC_PEAK * 0.9f) << "normalised to its peak";
        // The jump from the last sample back to the first is no larger than the steps inside.
        const float seam = std::abs(clip.samples.front() - clip.samples.back());
        EXPECT_LE(seam, LargestStep(clip.samples));
        // Exact float comparison: synthesis may not depend on an unseeded random source or on
        // state left by an earlier call.
        EXPECT_EQ(SynthesizeMusic(mood, 22050).samples, clip.samples) << "deterministic";
    }
    EXPECT_NE(SynthesizeMusic(MusicMood::Loading, 8000).samples,
              SynthesizeMusic(MusicMood::Level, 8000).samples);
    EXPECT_TRUE(SynthesizeMusic(MusicMood::None, 44100).samples.empty());
    // 4000 is refused while 8000 was accepted above, so the lowest permitted rate lies between the
    // two.
    EXPECT_THROW(SynthesizeMusic(MusicMood::Level, 4000), std::invalid_argument);
}

// A flat clip has no audible seam, so a change in the mixed output comes from gain alone. The
// default rate matches the mixers below.
SoundClip Constant(float value, std::size_t samples, int rate = 1000) {
    SoundClip clip;
    clip.sampleRate = rate;
    clip.samples.assign(samples, value);
    return clip;
}

// Mixes `frames` frames and returns the left channel.
std::vector<float> Left(Mixer& mixer, std::size_t frames) {
    // Stereo is interleaved: frame i has its left sample at 2 * i, so the buffer needs two floats
    // per frame.
    std::vector<float> out(2 * frames);
    mixer.Mix(out);
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
}

TEST(MixerMusic, LoopsFadesBetweenClipsAndFollowsItsVolume) {
    Mixer mixer(1000);
    mixer.SetMasterVolume(1.0f);
    // Opposite values make the two loops cancel midway through a crossfade. The mixer gets the
    // clips by address, so they must stay alive while it mixes.
    const SoundClip a = Constant(0.2f, 50);
    const SoundClip b = Constant(-0.2f, 70);
    mixer.SetMusic(&a);
    const auto fade = static_cast<std::size_t>(Mixer::MUSIC_FADE_SECONDS * 1000.0f);
    std::vector<float> left = Left(mixer, fade + 200);
    EXPECT_LT(left[0], 0.01f) << "fades in";
    EXPECT_NEAR(left[fade + 150], 0.2f, 1e-4f) << "still playing long after the clip's length: it loops";

    mixer.SetMusic(&a);  // the same loop again: no restart, no fade
    // A restart would begin near 0, as left[0] did above.
    EXPECT_NEAR(Left(mixer, 1)[0], 0.2f, 1e-4f);

    mixer.SetMusic(&b);
    left = Left(mixer, fade + 10);
    // With equal gains g the sum is g * 0.2 + g * -0.2 = 0; the tolerance allows for a step or so
    // of the fade.
    EXPECT_NEAR(left[fade / 2], 0.0f, 0.02f) << "half way: the old loop half out, the new half in";
    EXPECT_NEAR(left[fade + 5], -0.2f, 1e-4f);

    mixer.SetMusicVolume(0.5f);
    // -0.2 * 0.5 = -0.1, reached in the very first frame.
    EXPECT_NEAR(Left(mixer, 1)[0], -0.1f, 1e-4f);
    mixer.SetMusicVolume(0.0f);
    EXPECT_EQ(Left(mixer, 1)[0], 0.0f) << "volume 0 is off";
    // Full volume comes back first, so the silence checked below is due to the fade-out and not to
    // volume 0.
    mixer.SetMusicVolume(1.0f);
    mixer.SetMusic(nullptr);
    left = Left(mixer, fade + 10);
    EXPECT_EQ(left.back(), 0.0f) << "faded to silence";
    EXPECT_EQ(mixer.music(), nullptr);
}

TEST(MixerMusic, DucksUnderWinAndLoseStingsAndComesBack) {
    for (const SoundKind sting : {SoundKind::Win, SoundKind::Lose}) {
        SCOPED_TRACE(std::string(SoundKindName(sting)));
        Mixer mixer(1000);
        const SoundClip music = Constant(0.1f, 100);
        const SoundClip stingClip = Constant(0.0f, 500);  // silent: only the duck is heard
        mixer.SetMusic(&music);
        Left(mixer, 1000);
        EXPECT_FLOAT_EQ(mixer.duck(), 1.0f);
        mixer.Play(stingClip, sting);
        // 200 of the sting's 500 frames: it is still playing, and the gain must already have
        // arrived at DUCK_GAIN.
        Left(mixer, 200);
        EXPECT_NEAR(mixer.duck(), Mixer::DUCK_GAIN, 1e-4f);
        // 200 + 400 = 600 frames since Play, so the sting's 500 run out inside this block.
        Left(mixer, 400);  // the sting ends within this block
        Left(mixer, static_cast<std::size_t>(Mixer::DUCK_RELEASE_SECONDS * 1000.0f) + 10);
        EXPECT_FLOAT_EQ(mixer.duck(), 1.0f);
    }
    Mixer mixer(1000);
    const SoundClip hit = Constant(0.0f, 500);
    mixer.Play(hit, SoundKind::Hit);
    Left(mixer, 100);
    EXPECT_FLOAT_EQ(mixer.duck(), 1.0f) << "other sounds do not duck the music";
}

class MusicSink final : public SoundSink {
public:
    std::vector<std::pair<MusicMood, float>> music;
    void Play(const SoundRequest&) override {}
    void SetMusic(MusicMood mood, float volume) override { music.emplace_back(mood, volume); }
};

TEST(AudioMusic, TheSinkHearsTheMoodAndVolumeInForceAndEveryChange) {
    Audio::PlayMusic(MusicMood::Loading);
    Audio::SetMusicVolume(0.4f);
    MusicSink sink;
    Audio::SetSink(&sink);
    ASSERT_EQ(sink.music.size(), 1u) << "a new sink starts with what is in force";
    EXPECT_EQ(sink.music[0], std::make_pair(MusicMood::Loading, 0.4f));
    Audio::PlayMusic(MusicMood::Loading);
    EXPECT_EQ(sink.music.size(), 1u) << "the mood in force again changes nothing";
    Audio::PlayMusic(MusicMood::Level);
    Audio::SetMusicVolume(7.0f);
    // Three calls: the state handed over on attaching, the new mood, the new volume.
    ASSERT_EQ(sink.music.size(), 3u);
    EXPECT_EQ(sink.music[2], std::make_pair(MusicMood::Level, 1.0f)) << "volume clamped";
    // Audio was given the address of a local object, so it is detached before that object dies;
    // the mood is then reset for whatever runs next.
    Audio::SetSink(nullptr);
    Audio::PlayMusic(MusicMood::None);
}

}  // namespace
}  // namespace Platform
