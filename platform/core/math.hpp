#pragma once
// Vector and rotation types of the engine and the helpers game code uses with them.
//
// World convention: +y is up, +z is forward, +x is right, left-handed. A positive rotation about
// an axis is clockwise when looking along that axis: rotating +z by +90 degrees about +y gives
// +x, and by +90 degrees about +x gives -y (a positive pitch tips the forward direction down).
// Angles are in degrees everywhere in this API. Euler angles apply Z first, then X, then Y
// (q = qY * qX * qZ), and `EulerAngles` returns each angle in [0, 360).
//
// The types are plain GLM types, so GLM's operators and functions work on them directly.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

// Linear RGBA colour, each channel nominally in [0, 1].
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
};

namespace Math {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG_TO_RAD = PI / 180.0f;
inline constexpr float RAD_TO_DEG = 180.0f / PI;
// Tolerance used for "is this vector zero" decisions.
inline constexpr float EPSILON = 1e-6f;

inline constexpr Vector3 ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 UP{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 DOWN{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 FORWARD{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 BACK{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 RIGHT{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 LEFT{-1.0f, 0.0f, 0.0f};

inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// Euler angles in degrees, each in [0, 360). Round-trips `Euler` away from the +-90 pitch poles.
Vector3 EulerAngles(const Quaternion& q);
// Rotation by `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives identity; a forward parallel to `up` picks a stable perpendicular up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = UP);
// Rotation that turns `from` onto `to` along the shortest arc.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Angle between two rotations in degrees, in [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);
// Rotates `from` toward `to` by at most `maxDegrees` (never overshoots).
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
// Spherical interpolation, `t` clamped to [0, 1], along the shortest arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

// Unsigned angle between two vectors in degrees, in [0, 180]; 0 when either is (near) zero.
float Angle(const Vector3& a, const Vector3& b);
// `Angle(a, b)` in two steps: the clamped cosine it is taken from (1 when either vector is
// (near) zero), then that cosine as degrees. The second step never increases as the cosine
// grows, so a search for the smallest angle may compare cosines first and convert only those
// that can still win.
float AngleCosine(const Vector3& a, const Vector3& b);
float AngleFromCosine(float cosine);
// Angle from `from` to `to` in degrees, in [-180, 180], positive when the turn is clockwise
// looking along `axis` (the same sense as a positive rotation about `axis`).
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
// Moves `current` toward `target` by at most `maxDistanceDelta` (never overshoots).
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
float MoveTowards(float current, float target, float maxDelta);
// Rotates direction `current` toward `target` by at most `maxDegrees`, moving its length toward
// the target's length by at most `maxMagnitudeDelta`.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxDegrees,
                      float maxMagnitudeDelta);
// `v` on the ground plane (y = 0).
inline Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }
// Normalised `v`, or zero when `v` is (near) zero.
Vector3 SafeNormalize(const Vector3& v);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);

float Clamp(float value, float min, float max);
float Clamp01(float value);
// Interpolation with `t` clamped to [0, 1].
float Lerp(float a, float b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
// Interpolation without clamping `t`.
float LerpUnclamped(float a, float b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Where `value` lies between `a` and `b`, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// `value` wrapped into [0, length).
float Repeat(float value, float length);
bool Approximately(float a, float b);

}  // namespace Math
}  // namespace Platform
