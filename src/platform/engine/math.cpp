/*
 * Builds rotations from axes, Euler angles or a view direction, reads them back as angles, and
 * turns one towards another. Degrees are the unit at the interface and radians inside. Slerp and
 * RotateTowards share SlerpWith, which can take over an acos already computed. The inputs are
 * expected to be unit quaternions; the clamps absorb only rounding.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <numbers>

namespace zorv {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;
// fmod keeps the sign, so negatives are lifted by one turn: -450 leaves -90, then gives 270.
float NormalizeDegrees(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}
}  // namespace

// A quaternion holds half the angle: 90 degrees about y gives roughly (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
  Vec3 n = axis.Normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float ex, float ey, float ez) {
  // The rightmost factor turns a vector first. EulerAngles() inverts exactly this order, so the
  // two must change together.
  return AngleAxis(ey, Vec3::Up()) * AngleAxis(ex, Vec3::Right()) * AngleAxis(ez, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): yaw about y, pitch about x, roll about z.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push the sine just past 1, where asin gives NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  // Within about a degree of straight up or down, yaw and roll turn about the same axis. Roll is
  // set to 0 and yaw takes both: pitch 90, yaw 50, roll 20 reads back as yaw 30.
  if (std::fabs(sinx) > 0.9999f) {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {NormalizeDegrees(ex * kRad2Deg), NormalizeDegrees(ey * kRad2Deg), NormalizeDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(const Vec3& dir, const Vec3& up) {
  Vec3 f = dir.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return Identity();
  Vec3 r = Cross(up, f).Normalized();
  // A view along `up` leaves no sideways direction, so +z stands in for it: looking straight up
  // gives r = (-1, 0, 0).
  if (r.SqrMagnitude() < 1e-12f) r = Cross(Vec3::Forward(), f).Normalized();
  Vec3 u = Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch takes the root for a component that is not small, keeping the divisor s away from
  // zero. The identity matrix has trace 3, so s = 4 and w = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

namespace {
float AbsDot(const Quat& a, const Quat& b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

// An acos already worked out, and of what.
struct KnownAcos {
  float of = 0;
  float value = 0;
};

// With `known`, its acos is taken instead of working out the acos of the very same value again.
Quat SlerpWith(const Quat& a, const Quat& b, float t, const KnownAcos* known) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quat e = b;
  // q and -q are the same rotation; flipping b makes the blend take the shorter way.
  if (d < 0) {
    d = -d;
    e = {-b.x, -b.y, -b.z, -b.w};
  }
  // Under about 3.6 degrees of turn sin(th) nears zero and the division below loses precision, so
  // a normalized straight blend is used.
  if (d > 0.9995f) {
    return Quat{a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t, a.w + (e.w - a.w) * t}
        .Normalized();
  }
  // The cap at 1 in RotateTowards cannot cause a mismatch here: such values have already returned
  // above.
  const bool sameInput = known && SameBits(d, known->of);
  float th = sameInput ? known->value : std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb};
}
}  // namespace

float Angle(const Quat& a, const Quat& b) { return 2.0f * std::acos(std::min(AbsDot(a, b), 1.0f)) * kRad2Deg; }

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpWith(a, b, t, nullptr); }

// Angle() and Slerp() both take the acos of the same dot product on a wide turn: worked out once.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  KnownAcos half;
  half.of = std::min(AbsDot(from, to), 1.0f);
  half.value = std::acos(half.of);
  const float angle = 2.0f * half.value * kRad2Deg;
  // Also keeps the division below away from zero.
  if (angle < 1e-4f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3.
  return SlerpWith(from, to, std::min(1.0f, maxDegrees / angle), &half);
}

}  // namespace zorv
