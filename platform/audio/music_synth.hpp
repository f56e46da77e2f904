#pragma once
// The background music as generated loops: pure functions, no device.
//
// Contract:
// - `SynthesizeMusic(mood, sampleRate)` gives a mono clip at `sampleRate` (8000..192000 Hz; other
//   rates throw std::invalid_argument) that loops seamlessly: notes that ring past the end carry
//   on at the start, so the last sample leads into the first without a click. Every sample lies
//   in [-MUSIC_PEAK, MUSIC_PEAK], leaving the effects room on top. `MusicMood::None` is an empty
//   clip. The same arguments give the same samples.
// - Moods: `Loading`, a slow, hushed pad with a sparse pluck (the loading screen); `Level`, a
//   driving minor bass line with drums (play).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/audio/sound_synth.hpp"

namespace Platform {

enum class MusicMood : std::uint8_t { None, Loading, Level };

inline constexpr float MUSIC_PEAK = 0.45f;

std::string_view MusicMoodName(MusicMood mood);

SoundClip SynthesizeMusic(MusicMood mood, int sampleRate);

}  // namespace Platform
