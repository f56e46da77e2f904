#include "platform/audio/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

constexpr float TAU = 6.28318530718f;

// A tiny deterministic noise source (xorshift32); each clip seeds its own.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed != 0 ? seed : 0x1234567u) {}
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state & 0xFFFFFF) / static_cast<float>(0x800000) - 1.0f;
    }

private:
    std::uint32_t _state;
};

// One-pole low-pass filter; `cutoff` in Hz.
class LowPass {
public:
    float Process(float in, float cutoff, float rate) {
        const float a = 1.0f - std::exp(-TAU * std::max(cutoff, 1.0f) / rate);
        _value += a * (in - _value);
        return _value;
    }

private:
    float _value = 0.0f;
};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Exponential sweep from a to b (both > 0) over t in [0, 1]: sounds even to the ear.
float Sweep(float a, float b, float t) { return a * std::pow(b / a, std::clamp(t, 0.0f, 1.0f)); }
// Attack then exponential decay, `t` in seconds.
float Envelope(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
float Square(float phase) { return std::sin(phase) >= 0.0f ? 1.0f : -1.0f; }
float Saw(float phase) {
    const float x = phase / TAU;
    return 2.0f * (x - std::floor(x + 0.5f));
}
// Soft saturation: warmth and a hard bound at 1.
float Drive(float x, float amount) { return std::tanh(x * amount) / std::tanh(amount); }

struct Voice {
    Voice(float sampleRate, std::uint32_t seed) : rate(sampleRate), noise(seed) {}

    float rate;
    Noise noise;
    float phase = 0.0f;
    float phase2 = 0.0f;
    LowPass filter;
    LowPass filter2;

    // Advances a phase accumulator by `frequency` and returns it.
    float Step(float& p, float frequency) {
        p += TAU * frequency / rate;
        if (p > TAU * 64.0f) p -= TAU * 64.0f;
        return p;
    }
};

using Generator = float (*)(Voice& v, float t, float u, float pitch);

struct Recipe {
    float seconds;
    Generator generate;
};

// t: seconds since the start; u: t / length in [0, 1]; pitch: the variant's pitch factor.
constexpr Recipe RECIPES[SOUND_KIND_COUNT] = {
    // Bite: two crunchy chomps, noise through a closing filter over a falling square.
    {0.22f,
     [](Voice& v, float t, float, float pitch) {
         const float local = t < 0.1f ? t : t - 0.11f;
         if (local < 0.0f) return 0.0f;
         const float env = Envelope(local, 0.004f, 0.03f);
         const float tone = Square(v.Step(v.phase, Sweep(320.0f, 110.0f, local / 0.09f) * pitch)) * 0.35f;
         const float crunch = v.filter.Process(v.noise.Next(), Sweep(4000.0f, 700.0f, local / 0.09f), v.rate);
         return Drive((tone + crunch * 1.4f) * env, 2.0f) * 0.8f;
     }},
    // Hit: a short low thump with a click on top.
    {0.16f,
     [](Voice& v, float t, float, float pitch) {
         const float body =
             std::sin(v.Step(v.phase, Sweep(160.0f, 55.0f, t / 0.12f) * pitch)) * Envelope(t, 0.002f, 0.05f);
         const float click = v.filter.Process(v.noise.Next(), 3000.0f, v.rate) * Envelope(t, 0.001f, 0.01f);
         return Drive(body * 0.9f + click * 0.8f, 1.5f) * 0.85f;
     }},
    // Punch: a heavier thump, more body and a fist-slap of noise.
    {0.24f,
     [](Voice& v, float t, float, float pitch) {
         const float body =
             std::sin(v.Step(v.phase, Sweep(120.0f, 42.0f, t / 0.18f) * pitch)) * Envelope(t, 0.003f, 0.08f);
         const float slap = v.filter.Process(v.noise.Next(), 1800.0f, v.rate) * Envelope(t, 0.001f, 0.025f);
         return Drive(body * 1.1f + slap * 1.2f, 2.5f) * 0.9f;
     }},
    // Whoosh: band-limited noise that swells and fades, the band rising.
    {0.2f,
     [](Voice& v, float t, float u, float pitch) {
         const float swell = std::sin(std::clamp(u, 0.0f, 1.0f) * 3.14159f);
         const float cutoff = Sweep(500.0f, 2400.0f, u) * pitch;
         const float low = v.filter.Process(v.noise.Next(), cutoff, v.rate);
         const float band = low - v.filter2.Process(low, cutoff * 0.35f, v.rate);
         (void)t;
         return band * swell * swell * 2.2f;
     }},
    // Shot: a falling square "pew" with a noisy crack.
    {0.16f,
     [](Voice& v, float t, float, float pitch) {
         const float tone =
             Square(v.Step(v.phase, Sweep(1100.0f, 260.0f, t / 0.14f) * pitch)) * Envelope(t, 0.002f, 0.05f);
         const float crack = v.filter.Process(v.noise.Next(), 5000.0f, v.rate) * Envelope(t, 0.001f, 0.015f);
         return (v.filter2.Process(tone, 3500.0f, v.rate) * 0.45f + crack * 0.6f);
     }},
    // Explosion: a rumble of low-passed noise with a sub-bass drop under it.
    {0.9f,
     [](Voice& v, float t, float u, float pitch) {
         const float rumble = v.filter.Process(v.noise.Next(), Sweep(2500.0f, 200.0f, u) * pitch, v.rate);
         const float sub = std::sin(v.Step(v.phase, Sweep(70.0f, 28.0f, u) * pitch));
         const float env = Envelope(t, 0.005f, 0.25f);
         return Drive((rumble * 2.2f + sub * 0.7f) * env, 2.0f) * 0.95f;
     }},
    // Dash: a rising rush of air over a rising tone.
    {0.28f,
     [](Voice& v, float t, float u, float pitch) {
         const float air = v.filter.Process(v.noise.Next(), Sweep(600.0f, 3500.0f, u), v.rate);
         const float tone = std::sin(v.Step(v.phase, Sweep(180.0f, 620.0f, u) * pitch)) * 0.35f;
         const float env = std::sin(std::clamp(u, 0.0f, 1.0f) * 3.14159f) * Envelope(t, 0.01f, 0.2f);
         return (air * 1.3f + tone) * env;
     }},
    // Grapple: a zipping saw that climbs, with a fast flutter.
    {0.24f,
     [](Voice& v, float t, float u, float pitch) {
         const float zip = Saw(v.Step(v.phase, Sweep(380.0f, 1500.0f, u) * pitch));
         const float flutter = 0.6f + 0.4f * std::sin(v.Step(v.phase2, 45.0f));
         return v.filter.Process(zip, 2800.0f, v.rate) * flutter * Envelope(t, 0.005f, 0.12f) * 0.55f;
     }},
    // Vomit: a wet gurgle, noise bubbling at a low rate over a sagging tone.
    {0.55f,
     [](Voice& v, float t, float u, float pitch) {
         const float bubble = 0.5f + 0.5f * std::sin(v.Step(v.phase2, 17.0f + 6.0f * u));
         const float goo = v.filter.Process(v.noise.Next(), 900.0f * pitch, v.rate) * bubble;
         const float tone = Saw(v.Step(v.phase, Sweep(190.0f, 85.0f, u) * pitch)) * 0.25f;
         return Drive((goo * 2.0f + v.filter2.Process(tone, 700.0f, v.rate)) * Envelope(t, 0.02f, 0.3f),
                      1.8f) *
                0.85f;
     }},
    // Death: a falling groan with a slow wobble.
    {0.65f,
     [](Voice& v, float t, float u, float pitch) {
         const float wobble = 1.0f + 0.04f * std::sin(v.Step(v.phase2, 7.0f));
         const float groan = Square(v.Step(v.phase, Sweep(230.0f, 65.0f, u) * pitch * wobble));
         return v.filter.Process(groan, Sweep(1800.0f, 400.0f, u), v.rate) * Envelope(t, 0.01f, 0.3f) * 0.6f;
     }},
    // Heal: two soft chimes a fifth apart.
    {0.45f,
     [](Voice& v, float t, float, float pitch) {
         const float first = std::sin(v.Step(v.phase, 660.0f * pitch)) * Envelope(t, 0.004f, 0.12f);
         const float second =
             t < 0.08f ? 0.0f
                       : std::sin(v.Step(v.phase2, 990.0f * pitch)) * Envelope(t - 0.08f, 0.004f, 0.15f);
         return (first + second) * 0.45f;
     }},
    // Berserk: a distorted roar, saw and noise growling together.
    {0.7f,
     [](Voice& v, float t, float u, float pitch) {
         const float growl = Saw(v.Step(
             v.phase, Lerp(95.0f, 70.0f, u) * pitch * (1.0f + 0.06f * std::sin(v.Step(v.phase2, 23.0f)))));
         const float breath = v.filter.Process(v.noise.Next(), 1200.0f, v.rate);
         return Drive((growl * 0.7f + breath * 1.2f) * Envelope(t, 0.04f, 0.35f), 3.0f) * 0.7f;
     }},
    // Spawn: a quick rising pop.
    {0.09f,
     [](Voice& v, float t, float, float pitch) {
         return std::sin(v.Step(v.phase, Sweep(280.0f, 760.0f, t / 0.08f) * pitch)) *
                Envelope(t, 0.002f, 0.03f) * 0.6f;
     }},
    // Win: a bright rising arpeggio.
    {0.8f,
     [](Voice& v, float t, float, float pitch) {
         constexpr float NOTES[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
         const int step = std::min(static_cast<int>(t / 0.12f), 3);
         const float local = t - static_cast<float>(step) * 0.12f;
         const float tone = std::sin(v.Step(v.phase, NOTES[step] * pitch)) + 0.3f * Square(v.phase);
         return v.filter.Process(tone, 3000.0f, v.rate) * Envelope(local, 0.005f, step == 3 ? 0.25f : 0.09f) *
                0.45f;
     }},
    // Lose: a sagging minor descent.
    {0.9f,
     [](Voice& v, float t, float, float pitch) {
         constexpr float NOTES[3] = {392.0f, 311.13f, 261.63f};
         const int step = std::min(static_cast<int>(t / 0.22f), 2);
         const float local = t - static_cast<float>(step) * 0.22f;
         const float bend = step == 2 ? Sweep(1.0f, 0.94f, local / 0.5f) : 1.0f;
         const float tone = Saw(v.Step(v.phase, NOTES[step] * pitch * bend));
         return v.filter.Process(tone, 1400.0f, v.rate) * Envelope(local, 0.01f, step == 2 ? 0.3f : 0.12f) *
                0.5f;
     }},
    // Click: a short tick.
    {0.035f,
     [](Voice& v, float t, float, float pitch) {
         return std::sin(v.Step(v.phase, 1400.0f * pitch)) * Envelope(t, 0.001f, 0.008f) * 0.5f;
     }},
};

// Pitch factors of the takes of a kind: the first is the plain one.
constexpr float VARIANT_PITCH[SoundBank::VARIANTS] = {1.0f, 0.93f, 1.07f};

}  // namespace

SoundClip Synthesize(SoundKind kind, int sampleRate, std::uint32_t variant) {
    if (sampleRate < 8000 || sampleRate > 192000) {
        throw std::invalid_argument("sample rate must be in [8000, 192000] Hz, got " +
                                    std::to_string(sampleRate));
    }
    const auto index = static_cast<std::size_t>(kind);
    if (index >= SOUND_KIND_COUNT) throw std::invalid_argument("unknown sound kind " + std::to_string(index));
    const Recipe& recipe = RECIPES[index];
    const float rate = static_cast<float>(sampleRate);
    const auto count = static_cast<std::size_t>(std::lround(recipe.seconds * rate));
    const float pitch = VARIANT_PITCH[variant % SoundBank::VARIANTS];

    SoundClip clip;
    clip.sampleRate = sampleRate;
    clip.samples.resize(count);
    Voice voice(rate, 0x9E3779B9u * (static_cast<std::uint32_t>(index) + 1u) + variant * 7919u);
    // Short fades at both ends keep every clip free of clicks whatever its recipe does.
    const float fade = 0.003f * rate;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float u = static_cast<float>(i) / static_cast<float>(count);
        float s = recipe.generate(voice, t, u, pitch);
        const float fromStart = static_cast<float>(i);
        const float fromEnd = static_cast<float>(count - 1 - i);
        s *= std::min({1.0f, fromStart / fade, fromEnd / fade});
        clip.samples[i] = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    }
    return clip;
}

SoundBank::SoundBank(int sampleRate) : _sampleRate(sampleRate) {
    _clips.reserve(SOUND_KIND_COUNT * VARIANTS);
    for (std::size_t k = 0; k < SOUND_KIND_COUNT; ++k) {
        for (std::uint32_t v = 0; v < static_cast<std::uint32_t>(VARIANTS); ++v) {
            _clips.push_back(Synthesize(static_cast<SoundKind>(k), sampleRate, v));
        }
    }
}

const SoundClip& SoundBank::Get(SoundKind kind, std::uint32_t variant) const {
    const std::size_t k = std::min(static_cast<std::size_t>(kind), SOUND_KIND_COUNT - 1);
    return _clips[k * VARIANTS + variant % VARIANTS];
}

}  // namespace Platform
