#pragma once
// Procedural animation: the pose a figure takes from its animation controller's parameters, so
// that actors read as walking, striking, casting and dying without animation clips. Pure math.
//
// The pose is a transform about the figure's feet (its root object's origin), applied before
// the root's own placement:
// - Moving (0..1, the "Moving" parameter clamped): a gait bob (two steps per cycle), a sway from
//   side to side and a forward lean, all growing with the amount. `phase` staggers the gait so a
//   horde does not bob in lockstep.
// - An attack trigger: a quick lunge forward and back (`ATTACK_SECONDS`).
// - "Special": a hop with a squash on landing (`SPECIAL_SECONDS`).
// - A death trigger: the figure topples backwards over `DEATH_SECONDS` and lies there flattened;
//   after `SINK_DELAY` a corpse sinks a little into the ground. Death overrides everything else.
// Times are seconds since the trigger was seen; a negative time means "not triggered".

#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"

namespace Platform {

struct MotionInput {
    float moving = 0.0f;
    float time = 0.0f;
    float phase = 0.0f;  // radians
    float sinceAttack = -1.0f;
    float sinceSpecial = -1.0f;
    float sinceDeath = -1.0f;
};

struct MotionPose {
    Vector3 offset{0.0f, 0.0f, 0.0f};  // in the figure's own axes (+z forward)
    float leanDegrees = 0.0f;          // about the figure's right axis; positive leans forward
    float rollDegrees = 0.0f;          // about its forward axis
    Vector3 scale{1.0f, 1.0f, 1.0f};

    // The pose as a matrix in the figure's space (feet at the origin).
    glm::mat4 Matrix() const;
    bool IsRest() const;
};

class ProceduralMotion {
public:
    static constexpr float GAIT_HERTZ = 2.2f;
    static constexpr float ATTACK_SECONDS = 0.28f;
    static constexpr float SPECIAL_SECONDS = 0.4f;
    static constexpr float DEATH_SECONDS = 0.45f;
    static constexpr float SINK_DELAY = 1.5f;

    static MotionPose Evaluate(const MotionInput& input);
};

}  // namespace Platform
