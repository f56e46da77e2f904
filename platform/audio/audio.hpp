#pragma once
// The sound calls game code makes: `Audio::Play(SoundKind::Bite)`, or `PlayAt` for a sound that
// comes from a place in the world. Nothing here touches a device.
//
// Contract:
// - Requests go to the current sink (the windowed front end's audio device). Without one
//   (headless runs, tests, a machine without sound) they are counted and dropped: playing a
//   sound never fails and never blocks.
// - `PlayAt` attenuates with the distance from the listener (full volume within
//   `FULL_VOLUME_DISTANCE`, then falling with the square of the distance) and pans by the side
//   of the screen the sound is on.
// - Music: `PlayMusic` picks the mood that loops from now on (the sink fades between moods);
//   the music volume, like the effects volume, is the player's setting. A sink set later starts
//   with the mood and volume in force.
// - Main thread only (the sink takes care of handing sounds to its audio thread).

#include <cstdint>

#include "platform/audio/music_synth.hpp"
#include "platform/audio/sound_kind.hpp"
#include "platform/core/math.hpp"

namespace Platform {

struct SoundRequest {
    SoundKind kind = SoundKind::Click;
    float volume = 1.0f;  // 0..1
    float pan = 0.0f;     // -1 left .. 1 right
};

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void Play(const SoundRequest& request) = 0;
    // The loop to play and its volume in [0, 1]; called on every change.
    virtual void SetMusic(MusicMood mood, float volume) = 0;
};

class Audio {
public:
    static constexpr float FULL_VOLUME_DISTANCE = 10.0f;

    static void Play(SoundKind kind, float volume = 1.0f);
    static void PlayAt(SoundKind kind, const Vector3& position, float volume = 1.0f);

    // The player's effects volume in [0, 1] (clamped; 0: off), applied to every request before it
    // reaches the sink. Default 1.
    static void SetEffectsVolume(float volume);
    static float effectsVolume();

    // The loop that plays from now on (None: silence). Playing the mood in force changes nothing.
    static void PlayMusic(MusicMood mood);
    static MusicMood music();
    // The player's music volume in [0, 1] (clamped; 0: off). Default 1.
    static void SetMusicVolume(float volume);
    static float musicVolume();

    // Where the player hears from (the camera's focus) and the screen's right in the world.
    static void SetListener(const Vector3& position, const Vector3& right);
    // The request `PlayAt` would make (pure: tests, and the sink's own use).
    static SoundRequest Placed(SoundKind kind, const Vector3& position, float volume);

    // --- Engine side ----------------------------------------------------------------------
    // The sink that hears requests from now on (nullptr: none). The caller keeps it alive and
    // clears it before destroying it.
    static void SetSink(SoundSink* sink);
    static SoundSink* sink();
    // Requests made since the process started, heard or not.
    static std::uint64_t RequestCount();
};

}  // namespace Platform
