/*
 * Turns game sound calls into requests for the current sink and remembers the music and volume
 * settings. Effects go through Send(), which counts them, scales them by the effects volume and
 * drops the inaudible ones; PlayAt() first works out loudness and pan with Placed(). Music changes
 * go through SendMusic(), which hands over mood and volume together.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

struct AudioState {
    SoundSink* sink = nullptr;
    Vector3 listener{0.0f, 0.0f, 0.0f};
    Vector3 right{1.0f, 0.0f, 0.0f};
    std::uint64_t requests = 0;
    float effectsVolume = 1.0f;
    MusicMood music = MusicMood::None;
    float musicVolume = 1.0f;
};

AudioState& State() {
    static AudioState state;
    return state;
}

void Send(const SoundRequest& request) {
    AudioState& state = State();
    // Counted before the volume and sink checks, so muted and unheard requests are included.
    ++state.requests;
    SoundRequest heard = request;
    heard.volume *= state.effectsVolume;
    if (state.sink != nullptr && heard.volume > 0.001f) state.sink->Play(heard);
}

void SendMusic() {
    const AudioState& state = State();
    if (state.sink != nullptr) state.sink->SetMusic(state.music, state.musicVolume);
}

}  // namespace

void Audio::Play(SoundKind kind, float volume) { Send({kind, std::clamp(volume, 0.0f, 1.0f), 0.0f}); }

void Audio::PlayAt(SoundKind kind, const Vector3& position, float volume) {
    Send(Placed(kind, position, volume));
}

// Height is ignored: only the x and z distance counts. A sound 20 units straight to the right has
// beyond = 1, so attenuation is 1 / (1 + 4) = 0.2, and its side of 20 / 15 is clamped to a pan of
// 0.8.
SoundRequest Audio::Placed(SoundKind kind, const Vector3& position, float volume) {
    const AudioState& state = State();
    const Vector3 offset = position - state.listener;
    const Vector3 flat(offset.x, 0.0f, offset.z);
    const float distance = glm::length(flat);
    const float beyond = std::max(distance - FULL_VOLUME_DISTANCE, 0.0f) / FULL_VOLUME_DISTANCE;
    const float attenuation = 1.0f / (1.0f + beyond * beyond * 4.0f);
    const float side = glm::dot(flat, state.right);
    return {kind, std::clamp(volume, 0.0f, 1.0f) * attenuation,
            std::clamp(side / (FULL_VOLUME_DISTANCE * 1.5f), -0.8f, 0.8f)};
}

void Audio::SetListener(const Vector3& position, const Vector3& right) {
    AudioState& state = State();
    state.listener = position;
    const Vector3 flat(right.x, 0.0f, right.z);
    const float length = glm::length(flat);
    // A direction with almost no horizontal part cannot be normalised, so world x stands in for
    // it.
    state.right = length > Math::EPSILON ? flat / length : Vector3(1.0f, 0.0f, 0.0f);
}

void Audio::SetEffectsVolume(float volume) { State().effectsVolume = std::clamp(volume, 0.0f, 1.0f); }

float Audio::effectsVolume() { return State().effectsVolume; }

void Audio::PlayMusic(MusicMood mood) {
    if (State().music == mood) return;
    State().music = mood;
    SendMusic();
}

MusicMood Audio::music() { return State().music; }

void Audio::SetMusicVolume(float volume) {
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 while at full volume sends nothing.
    if (State().musicVolume == clamped) return;
    State().musicVolume = clamped;
    SendMusic();
}

float Audio::musicVolume() { return State().musicVolume; }

void Audio::SetSink(SoundSink* sink) {
    State().sink = sink;
    // Brings a newly set sink up to date, since PlayMusic() skips a mood already in force.
    SendMusic();
}

SoundSink* Audio::sink() { return State().sink; }

std::uint64_t Audio::RequestCount() { return State().requests; }

// A new run starts at full volume, without music or requests; the device (the sink) is its
// owner's.
namespace {
const RunState::Reset RESET_AUDIO{[] {
    AudioState& state = State();
    AudioState fresh;
    fresh.sink = state.sink;
    state = fresh;
}};
}  // namespace

}  // namespace Platform
