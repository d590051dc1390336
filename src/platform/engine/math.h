/*
 * Value types with public fields and no hidden state, passed by const reference and returned as
 * new values. Vec3 carries the arithmetic that Quat builds on: rotating a vector is two cross
 * products. Quat assumes unit length in its rotation and inverse but does not enforce it, so call
 * Normalized() after building one by hand or chaining many products. Equality comes in two kinds,
 * by value with == and by bit pattern with SameBits. Color, Vec2 and Rect only hold and compare
 * their fields.
 */
#pragma once
// Small vector, quaternion and colour maths for transforms, physics and UI.
#include <bit>
#include <cmath>
#include <cstdint>

namespace zorv {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Exact, without tolerance: 0 equals -0, and a NaN makes a vector unequal even to itself.
  constexpr bool operator==(const Vec3&) const = default;
  [[nodiscard]] float SqrMagnitude() const { return x * x + y * y + z * z; }
  [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // A length of 1e-6 or less gives the zero vector instead of a division by almost nothing.
  // Callers that need a direction must test for it, as LookRotation does.
  [[nodiscard]] Vec3 Normalized() const {
    float m = Magnitude();
    return m > 1e-6f ? *this / m : Vec3{};
  }
  static constexpr Vec3 Zero() { return {}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};

[[nodiscard]] inline constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
[[nodiscard]] inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, as swapping the arguments flips the sign: Right x Up is Forward, and Up x Forward
// is Right.
[[nodiscard]] inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] inline float Distance(const Vec3& a, const Vec3& b) { return (a - b).Magnitude(); }
// t is not clamped, so 1.5 goes half the distance past b; Slerp does clamp.
[[nodiscard]] inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
// Moves from a towards b by at most maxStep, landing exactly on b.
[[nodiscard]] inline Vec3 MoveTowardsPoint(const Vec3& a, const Vec3& b, float maxStep) {
  Vec3 d = b - a;
  float m = d.Magnitude();
  // Returning b itself, not a computed point, lets callers test arrival with ==. From 0 towards 10
  // with step 3 gives 3; from 9 it gives 10. The second test prevents dividing by a near-zero
  // distance.
  if (m <= maxStep || m < 1e-9f) return b;
  return a + d / m * maxStep;
}

// The vector part is x, y, z and the scalar part w; the default is no rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  static constexpr Quat Identity() { return {}; }
  constexpr bool operator==(const Quat&) const = default;
  // a * b turns by b first, then by a; swapping them generally gives another rotation.
  [[nodiscard]] Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // The product q v q^-1 multiplied out for a unit q, which is cheaper than two quaternion
  // products. Another length would distort the vector.
  [[nodiscard]] Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  // The conjugate, which equals the inverse only at unit length.
  [[nodiscard]] Quat Inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quat Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // Near-zero length falls back to the identity, so the result is still a usable rotation, where
    // Vec3 gives zero.
    return m > 1e-9f ? Quat{x / m, y / m, z / m, w / m} : Quat{};
  }
  // Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
  static Quat Euler(float ex, float ey, float ez);
  static Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
  [[nodiscard]] Vec3 EulerAngles() const;
  static Quat AngleAxis(float degrees, const Vec3& axis);
  // Rotation whose forward (+z) looks along dir with up as close to up as possible.
  static Quat LookRotation(const Vec3& dir, const Vec3& up = Vec3::Up());
};

// Bit for bit, for kept results: a signed zero or a NaN must not pass for an equal input.
[[nodiscard]] inline bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
[[nodiscard]] inline bool SameBits(const Vec3& a, const Vec3& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
[[nodiscard]] inline bool SameBits(const Quat& a, const Quat& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// The smallest turn between the two, in degrees from 0 to 180, whichever sign either quaternion
// has.
[[nodiscard]] float Angle(const Quat& a, const Quat& b);
// t is clamped to 0..1 and the shorter way round is taken.
[[nodiscard]] Quat Slerp(const Quat& a, const Quat& b, float t);
// Does not overshoot: once maxDegrees covers the remaining angle, the result is the target
// rotation, possibly with its signs flipped.
[[nodiscard]] Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Defaults to opaque white, the same as White(); Clear() is black with zero alpha.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Vec2 {
  float x = 0, y = 0;
  constexpr bool operator==(const Vec2&) const = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace zorv
