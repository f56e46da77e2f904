#include "platform/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace Platform::Math {

namespace {

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative value plus 360 rounds to 360 in float: keep the [0, 360) promise.
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped == 0.0f ? 0.0f : wrapped;  // also turns -0 into 0
}

}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float length = glm::length(axis);
    if (length < EPSILON) return Identity();
    // GLM's rotation matrices use the same formulas; the left-handed reading (clockwise when
    // looking along the axis) follows from +z being forward instead of toward the viewer.
    return glm::angleAxis(degrees * DEG_TO_RAD, axis / length);
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, UP) * AngleAxis(x, RIGHT) * AngleAxis(z, FORWARD);
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& q) {
    // For R = Ry * Rx * Rz: R[1][2] = -sin(x), R[0][2] = sin(y)cos(x), R[2][2] = cos(y)cos(x),
    // R[1][0] = cos(x)sin(z), R[1][1] = cos(x)cos(z). GLM stores columns: R[r][c] = m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        x = sinX > 0.0f ? PI * 0.5f : -PI * 0.5f;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(x * RAD_TO_DEG), WrapDegrees(y * RAD_TO_DEG), WrapDegrees(z * RAD_TO_DEG)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float forwardLength = glm::length(forward);
    if (forwardLength < EPSILON) return Identity();
    const Vector3 f = forward / forwardLength;

    Vector3 upHint = glm::length(up) < EPSILON ? UP : glm::normalize(up);
    Vector3 r = glm::cross(upHint, f);
    if (glm::length(r) < EPSILON) {
        // Looking straight along `up`: pitch by 90 degrees without rolling, as if the hint were
        // the horizontal direction opposite to where the forward is tipping.
        Vector3 horizontal = std::abs(upHint.z) < 0.9f ? FORWARD : RIGHT;
        horizontal = glm::normalize(horizontal - upHint * glm::dot(horizontal, upHint));
        upHint = glm::dot(f, upHint) > 0.0f ? -horizontal : horizontal;
        r = glm::cross(upHint, f);
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    if (glm::length(from) < EPSILON || glm::length(to) < EPSILON) return Identity();
    return glm::rotation(glm::normalize(from), glm::normalize(to));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation stays precise for tiny angles, where acos(dot) does not.
    const Quaternion r = glm::inverse(a) * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::abs(r.w)) * RAD_TO_DEG;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    const float t = std::min(1.0f, maxDegrees / angle);
    return glm::normalize(glm::slerp(from, to, t));
}

float Angle(const Vector3& a, const Vector3& b) {
    const float denominator = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * RAD_TO_DEG;
}

// The same arithmetic as `Angle`, so that AngleFromCosine(AngleCosine(a, b)) == Angle(a, b)
// (acos(1) is exactly 0 for the degenerate case).
float AngleCosine(const Vector3& a, const Vector3& b) {
    const float denominator = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denominator < 1e-15f) return 1.0f;
    return std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
}

float AngleFromCosine(float cosine) { return std::acos(cosine) * RAD_TO_DEG; }

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDistanceDelta || distance < EPSILON) return target;
    return current + delta / distance * maxDistanceDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxDegrees,
                      float maxMagnitudeDelta) {
    const float currentLength = glm::length(current);
    const float targetLength = glm::length(target);
    if (currentLength < EPSILON || targetLength < EPSILON) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 from = current / currentLength;
    const Vector3 to = target / targetLength;
    const float angle = Angle(from, to);
    Vector3 axis = glm::cross(from, to);
    if (glm::length(axis) < EPSILON) {
        // Parallel or opposite: any perpendicular axis turns one onto the other.
        axis = glm::cross(from, std::abs(from.y) < 0.9f ? UP : RIGHT);
    }
    const Quaternion turn = AngleAxis(std::min(angle, maxDegrees), axis);
    const float length = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
    return glm::normalize(turn * from) * length;
}

Vector3 SafeNormalize(const Vector3& v) {
    const float length = glm::length(v);
    return length < EPSILON ? ZERO : v / length;
}

float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

float Clamp(float value, float min, float max) { return std::max(min, std::min(max, value)); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Color Lerp(const Color& a, const Color& b, float t) {
    const float k = Clamp01(t);
    return {LerpUnclamped(a.r, b.r, k), LerpUnclamped(a.g, b.g, k), LerpUnclamped(a.b, b.b, k),
            LerpUnclamped(a.a, b.a, k)};
}
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float value, float length) {
    if (length == 0.0f) return 0.0f;
    return Clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), EPSILON * 8.0f);
}

}  // namespace Platform::Math
