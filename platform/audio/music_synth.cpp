#include "platform/audio/music_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

constexpr float TAU = 6.28318530718f;

float MidiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A loop being written: every note is added modulo the loop's length, so a tail that rings past
// the end lands at the start and the loop joins without a seam.
class Loop {
public:
    Loop(int sampleRate, float beatsPerMinute, int beats)
        : _rate(static_cast<float>(sampleRate)),
          _beat(60.0f / beatsPerMinute),
          _samples(static_cast<std::size_t>(std::lround(_beat * static_cast<float>(beats) * _rate)), 0.0f) {}

    float rate() const { return _rate; }
    std::vector<float>& samples() { return _samples; }

    // Adds `seconds` of `voice(t)` starting at `beat` (fractional beats allowed).
    template <typename VoiceFn>
    void Add(float beat, float seconds, VoiceFn&& voice) {
        const auto start = static_cast<std::size_t>(std::lround(beat * _beat * _rate));
        const auto count = static_cast<std::size_t>(seconds * _rate);
        const std::size_t size = _samples.size();
        for (std::size_t i = 0; i < count; ++i) {
            _samples[(start + i) % size] += voice(static_cast<float>(i) / _rate);
        }
    }

    float beatSeconds() const { return _beat; }

private:
    float _rate;
    float _beat;
    std::vector<float> _samples;
};

float Decay(float t, float attack, float decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Attack, hold at 1 until `length`, then a release of `release` seconds.
float Gate(float t, float attack, float length, float release) {
    if (t < attack) return t / attack;
    if (t < length) return 1.0f;
    return std::max(0.0f, 1.0f - (t - length) / release);
}

float Saw(float phase) {
    const float x = phase / TAU;
    return 2.0f * (x - std::floor(x + 0.5f));
}

// Deterministic hash noise in [-1, 1] for a sample index (no shared state between notes).
float HashNoise(std::uint32_t n) {
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0x800000) - 1.0f;
}

void Normalise(std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    if (peak <= 0.0f) return;
    const float gain = MUSIC_PEAK / peak;
    for (float& s : samples) s = std::clamp(s * gain, -MUSIC_PEAK, MUSIC_PEAK);
}

// Soft pad: three slightly detuned sines per chord tone, slow swell.
void AddPad(Loop& loop, float beat, float beats, std::initializer_list<int> notes, float level) {
    const float seconds = beats * loop.beatSeconds();
    for (const int note : notes) {
        const float f = MidiToHz(note);
        loop.Add(beat, seconds + 1.5f, [=](float t) {
            const float env = Gate(t, 0.9f, seconds, 1.5f);
            const float s = std::sin(TAU * f * t) + 0.5f * std::sin(TAU * f * 1.003f * t) +
                            0.35f * std::sin(TAU * f * 2.0f * 0.998f * t);
            return s * env * level;
        });
    }
}

SoundClip LoadingMusic(int sampleRate) {
    // 72 bpm, four bars: A minor, F major, C major, E minor, under a slow falling pluck.
    Loop loop(sampleRate, 72.0f, 16);
    constexpr std::array<std::array<int, 3>, 4> CHORDS{
        {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {52, 55, 59}}};
    for (int bar = 0; bar < 4; ++bar) {
        const auto& c = CHORDS[static_cast<std::size_t>(bar)];
        AddPad(loop, static_cast<float>(bar * 4), 4.0f, {c[0], c[1], c[2]}, 0.18f);
        const float root = MidiToHz(c[0] - 24);
        loop.Add(static_cast<float>(bar * 4), 4.0f * loop.beatSeconds() + 0.8f, [=, &loop](float t) {
            return std::sin(TAU * root * t) * Gate(t, 0.3f, 4.0f * loop.beatSeconds(), 0.8f) * 0.35f;
        });
        // The pluck: the chord's tones an octave up, on the off-beats.
        for (int step = 0; step < 4; ++step) {
            const float f = MidiToHz(c[static_cast<std::size_t>((3 - step) % 3)] + 12);
            loop.Add(static_cast<float>(bar * 4 + step) + 0.5f, 1.6f, [=](float t) {
                const float tone =
                    std::sin(TAU * f * t) + 0.3f * std::sin(TAU * f * 3.0f * t) * std::exp(-t * 8.0f);
                return tone * Decay(t, 0.004f, 0.45f) * 0.16f;
            });
        }
    }
    SoundClip clip;
    clip.sampleRate = sampleRate;
    clip.samples = std::move(loop.samples());
    Normalise(clip.samples);
    return clip;
}

SoundClip LevelMusic(int sampleRate) {
    // 112 bpm, four bars in A minor: Am, Am, F, E; an eighth-note bass, kick and snare, hats.
    Loop loop(sampleRate, 112.0f, 16);
    constexpr std::array<int, 4> ROOTS{45, 45, 41, 40};
    constexpr std::array<int, 4> THIRDS{3, 3, 4, 4};  // minor, minor, major, major
    const float rate = loop.rate();
    for (int bar = 0; bar < 4; ++bar) {
        const int root = ROOTS[static_cast<std::size_t>(bar)];
        for (int eighth = 0; eighth < 8; ++eighth) {
            // Octave jump on the last eighth of each half bar keeps it moving.
            const int note = root + ((eighth % 4 == 3) ? 12 : 0);
            const float f = MidiToHz(note);
            const float length = loop.beatSeconds() * 0.42f;
            loop.Add(static_cast<float>(bar * 4) + static_cast<float>(eighth) * 0.5f, length + 0.05f,
                     [=](float t) {
                         // A saw softened by averaging with its octave-down sine: dark, not buzzing.
                         const float s = 0.55f * Saw(TAU * f * t) + 0.6f * std::sin(TAU * f * t);
                         return s * Gate(t, 0.005f, length, 0.05f) * 0.3f;
                     });
        }
        for (int beat = 0; beat < 4; ++beat) {
            const float at = static_cast<float>(bar * 4 + beat);
            if (beat % 2 == 0) {
                loop.Add(at, 0.35f, [](float t) {
                    const float f = 45.0f + 80.0f * std::exp(-t * 30.0f);
                    return std::sin(TAU * f * t) * Decay(t, 0.002f, 0.12f) * 0.9f;
                });
            } else {
                const auto seed = static_cast<std::uint32_t>(at * 1000.0f);
                loop.Add(at, 0.25f, [=](float t) {
                    const float noise = HashNoise(seed + static_cast<std::uint32_t>(t * rate));
                    return (noise * 0.5f + std::sin(TAU * 190.0f * t) * 0.4f) * Decay(t, 0.001f, 0.06f) *
                           0.55f;
                });
            }
            for (const float half : {0.0f, 0.5f}) {
                const auto seed = static_cast<std::uint32_t>((at + half) * 7919.0f);
                loop.Add(at + half, 0.06f, [=](float t) {
                    // Differencing the noise tilts it up: a tick, not a hiss.
                    const auto i = static_cast<std::uint32_t>(t * rate);
                    const float n = HashNoise(seed + i) - HashNoise(seed + i + 1);
                    return n * Decay(t, 0.001f, 0.012f) * 0.12f;
                });
            }
        }
        // A low minor pad under it all, so that the bar changes are heard as harmony.
        const int third = THIRDS[static_cast<std::size_t>(bar)];
        AddPad(loop, static_cast<float>(bar * 4), 4.0f, {root + 24, root + 24 + third, root + 31}, 0.05f);
    }
    SoundClip clip;
    clip.sampleRate = sampleRate;
    clip.samples = std::move(loop.samples());
    Normalise(clip.samples);
    return clip;
}

}  // namespace

std::string_view MusicMoodName(MusicMood mood) {
    switch (mood) {
        case MusicMood::None:
            return "None";
        case MusicMood::Loading:
            return "Loading";
        case MusicMood::Level:
            return "Level";
    }
    return "None";
}

SoundClip SynthesizeMusic(MusicMood mood, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("sample rate out of range: " + std::to_string(sampleRate));
    switch (mood) {
        case MusicMood::Loading:
            return LoadingMusic(sampleRate);
        case MusicMood::Level:
            return LevelMusic(sampleRate);
        case MusicMood::None:
            break;
    }
    SoundClip empty;
    empty.sampleRate = sampleRate;
    return empty;
}

}  // namespace Platform
