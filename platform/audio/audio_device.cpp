/*
 * Connects the mixer to an SDL output device. The constructor opens the device paused, builds the
 * sound bank, the mixer and the music loops at the rate SDL granted, and only then unpauses, so
 * the audio thread finds everything in place. From then on SDL pulls samples through Callback,
 * while Play, SetMusic and SetMuted change the mixer from the caller's side under SDL's device
 * lock.
 */
#include "platform/audio/audio_device.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <span>

namespace Platform {

namespace {

std::string SdlError() {
    const char* error = SDL_GetError();
    return (error != nullptr && *error != '\0') ? std::string(error) : std::string("unknown SDL error");
}

// On Linux a sound output needs a sound card or a sound server; without either, asking SDL
// only fills stderr with the sound library's complaints before it fails.
bool SoundOutputPresent() {
#if defined(__linux__)
    if (std::getenv("SDL_AUDIODRIVER") != nullptr || std::getenv("PULSE_SERVER") != nullptr) return true;
    // With an error_code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (std::filesystem::exists("/dev/snd", error)) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path folder(runtime);
        for (const char* socket : {"pulse/native", "pipewire-0"}) {
            if (std::filesystem::exists(folder / socket, error)) return true;
        }
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

AudioDevice::AudioDevice(const AudioDeviceOptions& options) {
    if (!SoundOutputPresent()) throw AudioError("no sound output (no sound card and no sound server)");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw AudioError("no sound output: " + SdlError());
    _sdlAudio = true;
    SDL_AudioSpec wanted{};
    wanted.freq = options.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(options.bufferFrames);
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The format and channels are ours to insist on (SDL converts); the rate may differ.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_device == 0) {
        // Copied before SDL_QuitSubSystem, which may replace SDL's error text. The subsystem is
        // released by hand because a constructor that throws never reaches the destructor.
        const std::string reason = SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _sdlAudio = false;
        throw AudioError("cannot open the sound output: " + reason);
    }
    // Bank, mixer and music all use the granted rate: if 44100 was asked for and 48000 obtained,
    // everything is built for 48000.
    _sampleRate = obtained.freq > 0 ? obtained.freq : options.sampleRate;
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver != nullptr ? driver : "";
    _bank = std::make_unique<SoundBank>(_sampleRate);
    _mixer = std::make_unique<Mixer>(_sampleRate);
    // The slot for None keeps its empty clip, which SetMusic turns into silence.
    for (const MusicMood mood : {MusicMood::Loading, MusicMood::Level}) {
        _music[static_cast<std::size_t>(mood)] = SynthesizeMusic(mood, _sampleRate);
    }
    _mixer->SetMuted(options.muted);
    _mixer->SetMasterVolume(options.volume);
    // Devices open paused, and this call lets the callback start, so it has to stay last.
    SDL_PauseAudioDevice(_device, 0);
}

AudioDevice::~AudioDevice() {
    // A sink installed later by someone else is left in place.
    if (Audio::sink() == this) Audio::SetSink(nullptr);
    // Closing ends the callback before the mixer and the clips it reads are destroyed with the
    // members.
    if (_device != 0) SDL_CloseAudioDevice(_device);
    if (_sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // SDL hands a byte buffer of the float format asked for; floats are what it holds.
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    device->_mixer->Mix(out);
}

void AudioDevice::Play(const SoundRequest& request) {
    const std::uint32_t n = _counter++;
    // Takes in turn, and a small deterministic pitch wobble of up to 4 % either way.
    const SoundClip& clip = _bank->Get(request.kind, n);
    // The top eight bits of the product give 0 to 255, mapped to -1 to 1: n = 0 gives pitch 0.96,
    // n = 1 gives 158 and so about 1.01.
    const float pitch = 1.0f + 0.04f * (static_cast<float>((n * 2654435761u) >> 24) / 127.5f - 1.0f);
    SDL_LockAudioDevice(_device);
    const bool ok = _mixer->Play(clip, request.kind, request.volume, request.pan, pitch);
    SDL_UnlockAudioDevice(_device);
    if (ok) ++_started;
}

void AudioDevice::SetMusic(MusicMood mood, float volume) {
    const std::size_t index = static_cast<std::size_t>(mood);
    // The mixer keeps this pointer, so the elements of _music must stay put and unchanged while
    // the device runs.
    const SoundClip* clip =
        index < _music.size() && !_music[index].samples.empty() ? &_music[index] : nullptr;
    // One lock covers both calls, so no block is mixed with the new loop at the old volume.
    SDL_LockAudioDevice(_device);
    _mixer->SetMusic(clip);
    _mixer->SetMusicVolume(volume);
    SDL_UnlockAudioDevice(_device);
}

void AudioDevice::SetMuted(bool muted) {
    SDL_LockAudioDevice(_device);
    _mixer->SetMuted(muted);
    SDL_UnlockAudioDevice(_device);
}

bool AudioDevice::muted() const { return _mixer->muted(); }

}  // namespace Platform
