#pragma once
// Mixes playing clips into an interleaved stereo float buffer. Pure: no device, no threads.
//
// Contract:
// - At most `VOICES` clips sound at once; a new one takes a free voice, else the voice nearest
//   its end. At most `PER_KIND` voices play one kind at once, and a kind started again within
//   `RETRIGGER_SECONDS` of its last start is dropped: a horde of two hundred biting zombies is a
//   crunch, not a roar of clipping.
// - `Mix` writes `frames` stereo frames (2 × frames floats), every sample in [-1, 1] (a soft
//   limiter keeps peaks round), and allocates nothing. Clips are played by reference: the bank
//   they come from must outlive the mixer's use of them.
// - `volume` in [0, 1] (clamped) scales a sound, `pan` in [-1, 1] places it left to right,
//   `pitch` in [0.25, 4] (clamped) plays it faster and higher or slower and lower.
// - `SetMuted(true)` silences the output (voices keep running, so unmuting is seamless).
// - Music: one looping clip under the effects, outside the voice limits. `SetMusic` fades the
//   playing loop out and the new one in over `MUSIC_FADE_SECONDS` (nullptr fades to silence; the
//   same clip again changes nothing); `SetMusicVolume` in [0, 1] (clamped, 0 is off) applies at
//   once. While a Win or Lose sting sounds the music ducks to `DUCK_GAIN`, and it comes back
//   over `DUCK_RELEASE_SECONDS` after the sting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/sound_kind.hpp"
#include "platform/audio/sound_synth.hpp"

namespace Platform {

class Mixer {
public:
    static constexpr std::size_t VOICES = 24;
    static constexpr int PER_KIND = 4;
    static constexpr double RETRIGGER_SECONDS = 0.035;

    explicit Mixer(int sampleRate = 44100) : _sampleRate(sampleRate) {}

    // Starts `clip`; returns false when the sound was dropped (see the contract).
    bool Play(const SoundClip& clip, SoundKind kind, float volume = 1.0f, float pan = 0.0f,
              float pitch = 1.0f);
    void Mix(std::span<float> interleavedStereo);
    void StopAll();

    static constexpr float MUSIC_FADE_SECONDS = 0.8f;
    static constexpr float DUCK_GAIN = 0.25f;
    static constexpr float DUCK_ATTACK_SECONDS = 0.08f;
    static constexpr float DUCK_RELEASE_SECONDS = 0.8f;
    void SetMusic(const SoundClip* clip);
    const SoundClip* music() const { return _music[0].clip; }
    void SetMusicVolume(float volume);
    float musicVolume() const { return _musicVolume; }
    // The duck factor now: 1 without a sting, down to DUCK_GAIN under one.
    float duck() const { return _duck; }

    void SetMuted(bool muted) { _muted = muted; }
    bool muted() const { return _muted; }
    void SetMasterVolume(float volume);
    float masterVolume() const { return _master; }
    // Voices sounding now.
    int ActiveVoices() const;
    // Frames mixed since creation (the mixer's clock).
    std::uint64_t framesMixed() const { return _frames; }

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

    int _sampleRate;
    std::array<MusicTrack, 2> _music{};  // [0] the current loop, [1] the one fading out
    float _musicVolume = 1.0f;
    float _duck = 1.0f;
    std::array<Slot, VOICES> _voices{};
    std::array<std::uint64_t, SOUND_KIND_COUNT> _lastStart{};
    std::array<bool, SOUND_KIND_COUNT> _started{};
    std::uint64_t _frames = 0;
    float _master = 0.8f;
    bool _muted = false;
};

}  // namespace Platform
