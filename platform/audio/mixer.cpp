/*
 * Sums one-shot voices and looping music into one stereo buffer. Play fills a slot with a clip
 * pointer, a read position, a step and two channel gains; Mix advances the slots and frees those
 * that reach their end. Music is added first, then the voices, and the master gain and limiter act
 * on the sum. The frame count that Mix advances is the only clock, so time stands still between
 * blocks. Nothing here locks, so callers must keep Mix from overlapping calls that change the
 * mixer.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace Platform {

void Mixer::SetMasterVolume(float volume) { _master = std::clamp(volume, 0.0f, 1.0f); }

int Mixer::ActiveVoices() const {
    return static_cast<int>(
        std::count_if(_voices.begin(), _voices.end(), [](const Slot& s) { return s.clip != nullptr; }));
}

bool Mixer::Play(const SoundClip& clip, SoundKind kind, float volume, float pan, float pitch) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= SOUND_KIND_COUNT || clip.samples.empty() || clip.sampleRate <= 0) return false;
    // At 44100 Hz this is 1543 frames. Two starts of a kind between the same two Mix calls are 0
    // frames apart, so the second is dropped.
    const auto retrigger = static_cast<std::uint64_t>(RETRIGGER_SECONDS * _sampleRate);
    // Without the _started flag, a kind's first sound would be dropped during the opening 35 ms,
    // as _lastStart begins at 0.
    if (_started[k] && _frames - _lastStart[k] < retrigger) return false;
    int sameKind = 0;
    for (const Slot& s : _voices) sameKind += (s.clip != nullptr && s.kind == kind) ? 1 : 0;
    if (sameKind >= PER_KIND) return false;

    // A free voice, else the one closest to its end.
    Slot* target = nullptr;
    double leastLeft = 0.0;
    for (Slot& s : _voices) {
        if (s.clip == nullptr) {
            target = &s;
            break;
        }
        // Measured in output frames, not clip samples: 1000 samples left at step 2 end after 500
        // frames, sooner than 800 left at step 1.
        const double left = (static_cast<double>(s.clip->samples.size()) - s.position) / s.step;
        if (target == nullptr || left < leastLeft) {
            target = &s;
            leastLeft = left;
        }
    }
    const float gain = std::clamp(volume, 0.0f, 1.0f);
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Constant-power pan.
    const float angle = (p + 1.0f) * 0.25f * 3.14159265f;
    target->clip = &clip;
    target->position = 0.0;
    // Clip samples consumed per output frame: a 22050 Hz clip in a 44100 Hz mixer at pitch 1 steps
    // by 0.5.
    target->step = static_cast<double>(std::clamp(pitch, 0.25f, 4.0f)) * clip.sampleRate / _sampleRate;
    // The factor √2 makes the centre neutral: pan 0 gives cos(45°) × 1.414 = 1 on both sides,
    // while pan -1 gives 1.414 left and 0 right.
    target->left = gain * std::cos(angle) * 1.41421356f;
    target->right = gain * std::sin(angle) * 1.41421356f;
    target->kind = kind;
    _started[k] = true;
    _lastStart[k] = _frames;
    return true;
}

// Music and the retrigger times are left as they are.
void Mixer::StopAll() {
    for (Slot& s : _voices) s.clip = nullptr;
}

void Mixer::SetMusic(const SoundClip* clip) {
    if (clip != nullptr && (clip->samples.size() < 2 || clip->sampleRate <= 0)) clip = nullptr;
    if (clip == _music[0].clip) return;
    // There is room for one outgoing loop, so a loop still fading from an earlier change is
    // replaced here.
    _music[1] = _music[0];
    _music[1].target = 0.0f;
    // Starts at the clip's beginning with gain 0 and target 1; MixMusic does the actual fade. A
    // null clip leaves the slot idle.
    _music[0] = {clip, 0.0, 0.0f, 1.0f};
}

void Mixer::SetMusicVolume(float volume) { _musicVolume = std::clamp(volume, 0.0f, 1.0f); }

void Mixer::MixMusic(std::span<float> out, bool ducked) {
    const std::size_t frames = out.size() / 2;
    const auto rate = static_cast<float>(_sampleRate);
    const float fadeStep = 1.0f / (MUSIC_FADE_SECONDS * rate);
    const float duckTarget = ducked ? DUCK_GAIN : 1.0f;
    // At 44100 Hz the 0.75 drop is spread over 3528 frames going down and 35280 coming back.
    const float duckStep =
        (1.0f - DUCK_GAIN) / ((ducked ? DUCK_ATTACK_SECONDS : DUCK_RELEASE_SECONDS) * rate);
    for (MusicTrack& track : _music) {
        if (track.clip == nullptr) continue;
        const std::vector<float>& samples = track.clip->samples;
        const double size = static_cast<double>(samples.size());
        const double step = static_cast<double>(track.clip->sampleRate) / _sampleRate;
        // Each track ramps its own copy from the same start, so both loops duck alike during a
        // crossfade; the shared value moves once, after the loop.
        float duck = _duck;
        for (std::size_t f = 0; f < frames; ++f) {
            track.gain += std::clamp(track.target - track.gain, -fadeStep, fadeStep);
            duck += std::clamp(duckTarget - duck, -duckStep, duckStep);
            const auto i = static_cast<std::size_t>(track.position);
            // The last sample blends into the first, which keeps the loop's join smooth.
            const std::size_t next = i + 1 < samples.size() ? i + 1 : 0;
            const float frac = static_cast<float>(track.position - static_cast<double>(i));
            const float v =
                (samples[i] + (samples[next] - samples[i]) * frac) * track.gain * duck * _musicVolume;
            out[2 * f] += v;
            out[2 * f + 1] += v;
            track.position += step;
            if (track.position >= size) track.position -= size;
        }
        // Testing the target too spares a new loop, whose gain also starts at 0.
        if (track.target == 0.0f && track.gain <= 0.0f) track.clip = nullptr;
    }
    // The duck follows the stings whether or not a loop plays.
    const float span = duckStep * static_cast<float>(frames);
    // Takes the whole block's ramp in one step, ending where the per-frame copies did, apart from
    // rounding.
    _duck += std::clamp(duckTarget - _duck, -span, span);
}

void Mixer::Mix(std::span<float> out) {
    const std::size_t frames = out.size() / 2;
    std::fill(out.begin(), out.end(), 0.0f);
    bool sting = false;
    for (const Slot& s : _voices) {
        sting = sting || (s.clip != nullptr && (s.kind == SoundKind::Win || s.kind == SoundKind::Lose));
    }
    MixMusic(out, sting);
    for (Slot& s : _voices) {
        if (s.clip == nullptr) continue;
        const std::vector<float>& samples = s.clip->samples;
        // Interpolation reads sample i + 1, so a voice ends on reaching the last index. Play
        // refuses empty clips, which keeps this subtraction from wrapping.
        const double end = static_cast<double>(samples.size() - 1);
        for (std::size_t f = 0; f < frames; ++f) {
            if (s.position >= end) {
                s.clip = nullptr;
                break;
            }
            const auto i = static_cast<std::size_t>(s.position);
            const float frac = static_cast<float>(s.position - static_cast<double>(i));
            const float v = samples[i] + (samples[i + 1] - samples[i]) * frac;
            out[2 * f] += v * s.left;
            out[2 * f + 1] += v * s.right;
            s.position += s.step;
        }
    }
    const float gain = _muted ? 0.0f : _master;
    for (float& sample : out) {
        // Soft knee above 0.6: loud pile-ups round off instead of clipping.
        const float x = sample * gain;
        const float a = std::abs(x);
        // The curve meets the straight part at 0.6 with the same slope, so there is no kink; an
        // input of 1.0 comes out near 0.905.
        sample = a <= 0.6f ? x : std::copysign(0.6f + 0.4f * std::tanh((a - 0.6f) / 0.4f), x);
    }
    _frames += frames;
}

}  // namespace Platform
