#pragma once
// Hears what the scene does and plays the sound that fits, so that game code and data files need
// no sound calls of their own: every feedback set, particle effect and animation trigger the
// game already plays is a cue.
//
// Once per frame (after the frame's removals) it looks at every active feedback set and particle
// effect and at the triggers of every animation controller; each that was played since it last
// looked makes its sound at its object's position (Audio::PlayAt):
// - feedback sets and particle effects by their object's and its parent's names (SoundForName:
//   "BiteHit" bites, "PunchMiss" whooshes, "Death" dies, a wall's "Dust" bursts); nothing when
//   neither fits;
// - animation triggers by name: "Shoot" and "Fire Weapon" shots (the shooter's own cue; its
//   muzzle feedback makes the same sound, and the mixer plays a kind once per few milliseconds).
// (A feedback set and the particle effect it starts make one sound: the mixer drops a kind
// started again within a few milliseconds.) Headless runs do not add this system (they are silent), tests add
// it with a recording sink. Steady frames allocate nothing once every cue has been seen.

#include <cstdint>
#include <unordered_map>

#include "platform/scene/engine.hpp"

namespace Platform {

class SoundCueSystem final : public EngineSystem {
public:
    void OnFrameEnd() override;
    void OnSceneLoaded(const Scene& loaded) override;

private:
    struct Seen {
        int count = 0;
        std::int64_t frame = 0;
    };
    std::unordered_map<std::uint64_t, Seen> _seen;
    std::int64_t _frame = 0;
};

}  // namespace Platform
