#pragma once
// A particle effect: a burst or a stream of particles the renderer draws around the object.
// Game code only starts and stops it; the renderer reads `IsPlaying()` and `Elapsed()`.
//
// Contract:
// - `Play` starts the effect from its beginning (also when it was playing): `Elapsed()` restarts at
//   0 and `PlayCount()` rises by one.
// - A non-looping effect stops by itself `duration` seconds (scaled game time) after `Play`;
//   a looping one plays until `Stop`.
// - `playOnAwake` plays the effect when its object is created.
// - `Detach` takes the effect's object out of its parent, keeping its world placement, so the
//   effect stays where it was when its parent moves on or is removed (detach before the parent
//   is destroyed: removal takes the subtree the parent has at the time of the `Destroy` call).
// - `destroyWhenFinished`: once a non-looping effect has played out by itself, its object is
//   removed (at the end of that frame). For one-shot effects left behind in the scene (impacts,
//   hit sparks), so that they do not pile up. `Stop` never removes anything.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace Platform {

class ParticleEffect : public Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    Color color = Color::White();
    // Rough size of the effect in world units, for the renderer.
    float size = 1.0f;
    bool destroyWhenFinished = false;

    ParticleEffect();

    void Play();
    void Stop();
    // Moves the effect's object to the root of its scene, keeping its world placement.
    void Detach();
    bool IsPlaying() const { return _playing; }
    // Seconds since the last `Play` (0 when never played).
    float Elapsed() const { return _time; }
    int PlayCount() const { return _plays; }

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    // Playing state and the Update loop's view of it change together.
    void SetPlaying(bool playing);

    float _time = 0.0f;
    int _plays = 0;
    bool _playing = false;
};

}  // namespace Platform
