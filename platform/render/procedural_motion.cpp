#include "platform/render/procedural_motion.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Platform {

namespace {

// 0 -> 1 -> 0 over t in [0, 1], smooth at both ends.
float Bump(float t) { return t <= 0.0f || t >= 1.0f ? 0.0f : std::sin(t * Math::PI); }
float EaseOut(float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - c) * (1.0f - c);
}

}  // namespace

glm::mat4 MotionPose::Matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), offset);
    // The engine's frame is left-handed (+x right, +y up, +z forward): a positive turn about +x
    // tips the head toward +z.
    m = glm::rotate(m, leanDegrees * Math::DEG_TO_RAD, Vector3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, rollDegrees * Math::DEG_TO_RAD, Vector3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, scale);
}

bool MotionPose::IsRest() const {
    return offset == Vector3(0.0f) && leanDegrees == 0.0f && rollDegrees == 0.0f && scale == Vector3(1.0f);
}

MotionPose ProceduralMotion::Evaluate(const MotionInput& in) {
    MotionPose pose;
    if (in.sinceDeath >= 0.0f) {
        // Topple backwards, landing with a small bounce, then lie flattened; a corpse sinks later.
        const float fall = EaseOut(in.sinceDeath / DEATH_SECONDS);
        const float bounce = Bump((in.sinceDeath - DEATH_SECONDS) / 0.2f) * 0.08f;
        pose.leanDegrees = -82.0f * fall + bounce * 40.0f;
        pose.offset = Vector3(0.0f, 0.1f * fall, -0.15f * fall);
        const float sink = std::clamp((in.sinceDeath - SINK_DELAY) / 2.0f, 0.0f, 1.0f);
        pose.offset.y -= 0.18f * sink;
        pose.scale = Vector3(1.0f + 0.1f * fall, 1.0f, 1.0f - 0.35f * fall);
        return pose;
    }

    const float amount = std::clamp(std::isfinite(in.moving) ? in.moving : 0.0f, 0.0f, 1.0f);
    const float cycle = in.time * GAIT_HERTZ * 2.0f * Math::PI + in.phase;
    // Two footfalls per cycle: the bob is the rectified sine, the sway the plain one.
    pose.offset.y = std::abs(std::sin(cycle)) * 0.09f * amount;
    pose.rollDegrees = std::sin(cycle) * 4.5f * amount;
    pose.leanDegrees = 9.0f * amount;

    if (in.sinceAttack >= 0.0f) {
        const float lunge = Bump(in.sinceAttack / ATTACK_SECONDS);
        pose.leanDegrees += 22.0f * lunge;
        pose.offset.z += 0.22f * lunge;
    }
    if (in.sinceSpecial >= 0.0f) {
        const float t = in.sinceSpecial / SPECIAL_SECONDS;
        // Up for the first 60 %, then a squash as it lands.
        const float hop = Bump(t / 0.6f);
        const float squash = Bump((t - 0.55f) / 0.45f);
        pose.offset.y += 0.35f * hop;
        pose.scale =
            Vector3(1.0f + 0.18f * squash, 1.0f - 0.22f * squash + 0.08f * hop, 1.0f + 0.18f * squash);
    }
    return pose;
}

}  // namespace Platform
