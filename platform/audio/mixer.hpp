#pragma once
// Mixes playing clips into an interleaved stereo float buffer. Pure: no device, no threads.
//
// Contract:
// - At most `kVoices` clips sound at once; a new one takes a free voice, else the voice nearest
//   its end. At most `kPerKind` voices play one kind at once, and a kind started again within
//   `kRetriggerSeconds` of its last start is dropped: a horde of two hundred biting zombies is a
//   crunch, not a roar of clipping.
// - `Mix` writes `frames` stereo frames (2 × frames floats), every sample in [-1, 1] (a soft
//   limiter keeps peaks round), and allocates nothing. Clips are played by reference: the bank
//   they come from must outlive the mixer's use of them.
// - `volume` in [0, 1] (clamped) scales a sound, `pan` in [-1, 1] places it left to right,
//   `pitch` in [0.25, 4] (clamped) plays it faster and higher or slower and lower.
// - `SetMuted(true)` silences the output (voices keep running, so unmuting is seamless).
// - Music: one looping clip under the effects, outside the voice limits. `SetMusic` fades the
//   playing loop out and the new one in over `kMusicFadeSeconds` (nullptr fades to silence; the
//   same clip again changes nothing); `SetMusicVolume` in [0, 1] (clamped, 0 is off) applies at
//   once. While a Win or Lose sting sounds the music ducks to `kDuckGain`, and it comes back
//   over `kDuckReleaseSeconds` after the sting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/sound_kind.hpp"
#include "platform/audio/sound_synth.hpp"

namespace Platform {

class Mixer {
public:
    static constexpr std::size_t kVoices = 24;
    static constexpr int kPerKind = 4;
    static constexpr double kRetriggerSeconds = 0.035;

    explicit Mixer(int sampleRate = 44100) : sampleRate_(sampleRate) {}

    // Starts `clip`; returns false when the sound was dropped (see the contract).
    bool Play(const SoundClip& clip, SoundKind kind, float volume = 1.0f, float pan = 0.0f,
              float pitch = 1.0f);
    void Mix(std::span<float> interleavedStereo);
    void StopAll();

    static constexpr float kMusicFadeSeconds = 0.8f;
    static constexpr float kDuckGain = 0.25f;
    static constexpr float kDuckAttackSeconds = 0.08f;
    static constexpr float kDuckReleaseSeconds = 0.8f;
    void SetMusic(const SoundClip* clip);
    const SoundClip* music() const { return music_[0].clip; }
    void SetMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // The duck factor now: 1 without a sting, down to kDuckGain under one.
    float duck() const { return duck_; }

    void SetMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    void SetMasterVolume(float volume);
    float masterVolume() const { return master_; }
    // Voices sounding now.
    int ActiveVoices() const;
    // Frames mixed since creation (the mixer's clock).
    std::uint64_t framesMixed() const { return frames_; }

private:
    struct Slot {
        const SoundClip* clip = nullptr;
        double position = 0.0;  // in clip samples
        double step = 1.0;
        float left = 0.0f;
        float right = 0.0f;
        SoundKind kind = SoundKind::Click;
    };

    struct MusicTrack {
        const SoundClip* clip = nullptr;
        double position = 0.0;
        float gain = 0.0f;
        float target = 0.0f;
    };
    void MixMusic(std::span<float> out, bool ducked);

    int sampleRate_;
    std::array<MusicTrack, 2> music_{};  // [0] the current loop, [1] the one fading out
    float musicVolume_ = 1.0f;
    float duck_ = 1.0f;
    std::array<Slot, kVoices> voices_{};
    std::array<std::uint64_t, kSoundKindCount> lastStart_{};
    std::array<bool, kSoundKindCount> started_{};
    std::uint64_t frames_ = 0;
    float master_ = 0.8f;
    bool muted_ = false;
};

}  // namespace Platform
