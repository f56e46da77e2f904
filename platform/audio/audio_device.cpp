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
    sdlAudio_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = options.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(options.bufferFrames);
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The format and channels are ours to insist on (SDL converts); the rate may differ.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        const std::string reason = SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
        throw AudioError("cannot open the sound output: " + reason);
    }
    sampleRate_ = obtained.freq > 0 ? obtained.freq : options.sampleRate;
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "";
    bank_ = std::make_unique<SoundBank>(sampleRate_);
    mixer_ = std::make_unique<Mixer>(sampleRate_);
    for (const MusicMood mood : {MusicMood::Loading, MusicMood::Level}) {
        music_[static_cast<std::size_t>(mood)] = SynthesizeMusic(mood, sampleRate_);
    }
    mixer_->SetMuted(options.muted);
    mixer_->SetMasterVolume(options.volume);
    SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
    if (Audio::sink() == this) Audio::SetSink(nullptr);
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // SDL hands a byte buffer of the float format asked for; floats are what it holds.
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    device->mixer_->Mix(out);
}

void AudioDevice::Play(const SoundRequest& request) {
    const std::uint32_t n = counter_++;
    // Takes in turn, and a small deterministic pitch wobble of up to 4 % either way.
    const SoundClip& clip = bank_->Get(request.kind, n);
    const float pitch = 1.0f + 0.04f * (static_cast<float>((n * 2654435761u) >> 24) / 127.5f - 1.0f);
    SDL_LockAudioDevice(device_);
    const bool ok = mixer_->Play(clip, request.kind, request.volume, request.pan, pitch);
    SDL_UnlockAudioDevice(device_);
    if (ok) ++started_;
}

void AudioDevice::SetMusic(MusicMood mood, float volume) {
    const std::size_t index = static_cast<std::size_t>(mood);
    const SoundClip* clip =
        index < music_.size() && !music_[index].samples.empty() ? &music_[index] : nullptr;
    SDL_LockAudioDevice(device_);
    mixer_->SetMusic(clip);
    mixer_->SetMusicVolume(volume);
    SDL_UnlockAudioDevice(device_);
}

void AudioDevice::SetMuted(bool muted) {
    SDL_LockAudioDevice(device_);
    mixer_->SetMuted(muted);
    SDL_UnlockAudioDevice(device_);
}

bool AudioDevice::muted() const { return mixer_->muted(); }

}  // namespace Platform
