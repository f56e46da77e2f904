#pragma once
// The game's sounds as generated waveforms: pure functions, no device.
//
// Contract:
// - `Synthesize(kind, sampleRate, variant)` gives a mono clip at `sampleRate` (8000..192000 Hz;
//   other rates throw std::invalid_argument) whose samples lie in [-1, 1]; each kind lasts
//   between 20 ms and 1.5 s. The same arguments give the same samples (no shared random state);
//   `variant` picks one of several takes of a kind so repeats do not sound mechanical.
// - Clips fade in and out (no click at either end): the first and last millisecond stay small.

#include <cstdint>
#include <vector>

#include "platform/audio/sound_kind.hpp"

namespace Platform {

struct SoundClip {
    int sampleRate = 44100;
    std::vector<float> samples;

    float Seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

SoundClip Synthesize(SoundKind kind, int sampleRate, std::uint32_t variant = 0);

// Every kind, `variants` takes each, at one rate: the bank a device plays from.
class SoundBank {
public:
    static constexpr int VARIANTS = 3;

    explicit SoundBank(int sampleRate);
    const SoundClip& Get(SoundKind kind, std::uint32_t variant) const;
    int sampleRate() const { return _sampleRate; }

private:
    int _sampleRate;
    std::vector<SoundClip> _clips;  // kind-major
};

}  // namespace Platform
