#pragma once
// The speakers: an SDL audio output that plays the synthesized bank through a Mixer.
//
// Contract:
// - Opening needs a sound output; without one (no sound card, a server without audio) the
//   constructor throws AudioError saying why, and nothing stays open. Callers treat that as
//   "play silently". On Linux a machine with neither a sound card nor a sound server is told
//   apart before SDL is asked (SDL_AUDIODRIVER still forces the attempt, e.g. "dummy").
// - `Play` may be called from the main thread at any time; the mix runs on SDL's audio thread
//   and the two meet under SDL's device lock, held only for a voice assignment.
// - The music loops are synthesized once, when the device opens.
// - Repeats of a kind alternate between the bank's takes and vary the pitch slightly.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/sound_synth.hpp"

namespace Platform {

class AudioError : public std::runtime_error {
public:
    explicit AudioError(const std::string& message) : std::runtime_error(message) {}
};

struct AudioDeviceOptions {
    int sampleRate = 44100;
    int bufferFrames = 1024;  // latency: about 23 ms at 44.1 HZ
    bool muted = false;
    float volume = 0.8f;
};

class AudioDevice final : public SoundSink {
public:
    explicit AudioDevice(const AudioDeviceOptions& options = {});
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void Play(const SoundRequest& request) override;
    void SetMusic(MusicMood mood, float volume) override;
    void SetMuted(bool muted);
    bool muted() const;

    int sampleRate() const { return _sampleRate; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return _driver; }
    // Sounds started (not dropped by the mixer's limits) since opening.
    std::uint64_t started() const { return _started; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t _device = 0;
    int _sampleRate = 44100;
    std::string _driver;
    std::unique_ptr<SoundBank> _bank;
    std::unique_ptr<Mixer> _mixer;
    std::array<SoundClip, 3> _music;  // by MusicMood
    std::uint32_t _counter = 0;
    std::uint64_t _started = 0;
    bool _sdlAudio = false;
};

}  // namespace Platform
