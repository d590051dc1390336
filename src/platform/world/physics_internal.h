#pragma once
// What the physics files share: constants, pose and shape arithmetic, and the sync test every
// query makes first. Private to src/platform/world/physics*.cpp; physics.h is the public face.
// Internal linkage on purpose: each file inlines the helpers it uses as one file did.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/world/physics.h"
#include "platform/world/rigidbody.h"

namespace zorv {
namespace {

constexpr float kParallel = 1e-6f;  // keeps the box separation test sound for near-parallel edges
constexpr float kFar = 1e30f;       // far beyond any world
constexpr float kReach = 1e7f;      // how far an endless ray looks: squares of it stay finite
constexpr std::uint32_t kTriggerBit = 0x80000000u;
constexpr std::size_t kSweepMost = 384;             // 3D bodies the pair search sweeps rather than grids
constexpr std::uint8_t kWatchOwn = 1;               // a transform carrying a collider
constexpr std::uint8_t kWatchBelow = 2;             // one above such a transform
constexpr std::uint32_t kManyBodies = 0xFFFFFFFFu;  // watch tag of an object with several colliders

// The cell a grid coordinate falls in, clamped to the grid (and safe for any float).
inline int CellIndex(float v, int cells) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<float>(cells - 1)) return cells - 1;
  return static_cast<int>(v);
}

// Bit for bit, as memcmp would: a NaN field still matches itself and -0 is not 0.
template <std::size_t N>
bool SameBits(const float (&a)[N], const float (&b)[N]) {
  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < N; ++i) diff |= std::bit_cast<std::uint32_t>(a[i]) ^ std::bit_cast<std::uint32_t>(b[i]);
  return diff == 0;
}

// A grid cell's place in its row-major vector, multiplied in the vector's own size type.
inline std::size_t CellSlot(int x, int z, int cellsX) {
  return static_cast<std::size_t>(z) * static_cast<std::size_t>(cellsX) + static_cast<std::size_t>(x);
}

// Without a branch: 0 x (inf or NaN) is NaN, and NaN spreads through the sum.
inline bool Finite(const Vec3& v) { return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f == 0.0f; }

// 1/x, kept finite so that slab tests never meet 0 x infinity.
inline float SafeInverse(float x) {
  if (std::fabs(x) > 1e-20f) return 1.0f / x;
  return x < 0 ? -kFar : kFar;
}

inline Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline float At(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline float Dot2(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y; }
inline bool Flat(ColliderShape s) { return s == ColliderShape::Circle2D || s == ColliderShape::Box2D; }

struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::One();
};

// World pose in one walk up the tree, with the same arithmetic as Transform.
inline Pose WorldPose(const GameObject& o) {
  if (!o.Parent()) {
    const Transform& t = o.transform();
    return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
  }
  constexpr int kMaxDepth = 32;
  const GameObject* chain[kMaxDepth];
  int n = 0;
  for (const GameObject* p = &o; p; p = p->Parent()) {
    if (n == kMaxDepth) return {o.transform().Position(), o.transform().Rotation(), o.transform().LossyScale()};
    chain[n++] = p;
  }
  const Transform& root = chain[n - 1]->transform();
  Pose pose{root.LocalPosition(), root.LocalRotation(), root.LocalScale()};
  for (int i = n - 2; i >= 0; --i) {
    const Transform& t = chain[i]->transform();
    pose.position = pose.position + pose.rotation * Mul(pose.scale, t.LocalPosition());
    pose.rotation = pose.rotation * t.LocalRotation();
    pose.scale = Mul(pose.scale, t.LocalScale());
  }
  return pose;
}

// The rotation's axes: the images of right, up and forward.
struct Axes {
  Vec3 x, y, z;
  explicit Axes(const Quat& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    x = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    y = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    z = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
  }
  [[nodiscard]] Vec3 operator*(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
};

// The object that carries the collider's rigid body (itself or an ancestor), else its own.
inline const void* OwnerOf(const Collider& c) {
  for (const GameObject* o = &c.gameObject(); o; o = o->Parent())
    if (o->GetComponent<Rigidbody>()) return o;
  return &c.gameObject();
}

inline std::uint8_t LayerIndex(int layer) { return static_cast<std::uint8_t>(layer >= 0 && layer < 32 ? layer : 0); }

template <class B>
Vec3 ClosestOnBox(const B& b, const Vec3& p) {
  const Vec3 d = p - b.center;
  Vec3 q = b.center;
  for (int i = 0; i < 3; ++i) {
    const float h = At(b.half, i);
    q += b.axis[i] * std::clamp(Dot(d, b.axis[i]), -h, h);
  }
  return q;
}

template <class B>
Vec3 ClosestOnBox2D(const B& b, const Vec3& p) {
  const Vec3 d = p - b.center;
  Vec3 q = b.center + b.axis[0] * std::clamp(Dot2(d, b.axis[0]), -b.half.x, b.half.x) +
           b.axis[1] * std::clamp(Dot2(d, b.axis[1]), -b.half.y, b.half.y);
  q.z = p.z;
  return q;
}

template <class B>
Vec3 ClosestOnRound(const B& b, Vec3 p, bool flat) {
  if (flat) p.z = b.center.z;
  const Vec3 d = p - b.center;
  const float m = d.Magnitude();
  return m <= b.radius ? p : b.center + d * (b.radius / m);
}

template <class B>
Vec3 ClosestOn(const B& b, const Vec3& p) {
  switch (b.shape) {
    case ColliderShape::Sphere: return ClosestOnRound(b, p, false);
    case ColliderShape::Box: return ClosestOnBox(b, p);
    case ColliderShape::Circle2D: return ClosestOnRound(b, p, true);
    case ColliderShape::Box2D: return ClosestOnBox2D(b, p);
  }
  return p;
}

// Separating-axis test of two oriented boxes (15 axes).
template <class B>
bool BoxesOverlap(const B& a, const B& b) {
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Dot(a.axis[i], b.axis[j]);
      ar[i][j] = std::fabs(r[i][j]) + kParallel;
    }
  const Vec3 tw = b.center - a.center;
  const float t[3] = {Dot(tw, a.axis[0]), Dot(tw, a.axis[1]), Dot(tw, a.axis[2])};
  const float ea[3] = {a.half.x, a.half.y, a.half.z};
  const float eb[3] = {b.half.x, b.half.y, b.half.z};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) >= ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >=
        ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])
      return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      const float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb) return false;
    }
  }
  return true;
}

template <class B>
bool Boxes2DOverlap(const B& a, const B& b) {
  const Vec3 t = b.center - a.center;
  const Vec3* axes[4] = {&a.axis[0], &a.axis[1], &b.axis[0], &b.axis[1]};
  for (const Vec3* n : axes) {
    const float ra = a.half.x * std::fabs(Dot2(a.axis[0], *n)) + a.half.y * std::fabs(Dot2(a.axis[1], *n));
    const float rb = b.half.x * std::fabs(Dot2(b.axis[0], *n)) + b.half.y * std::fabs(Dot2(b.axis[1], *n));
    if (std::fabs(Dot2(t, *n)) >= ra + rb) return false;
  }
  return true;
}

template <class B>
bool Overlap(const B& a, const B& b) {
  using S = ColliderShape;
  const bool roundA = a.shape == S::Sphere || a.shape == S::Circle2D;
  const bool roundB = b.shape == S::Sphere || b.shape == S::Circle2D;
  const bool flat = Flat(a.shape);
  auto sqr = [flat](const Vec3& d) { return flat ? d.x * d.x + d.y * d.y : d.SqrMagnitude(); };
  if (roundA && roundB) {
    const float r = a.radius + b.radius;
    return sqr(a.center - b.center) < r * r;
  }
  if (roundA != roundB) {
    const B& round = roundA ? a : b;
    const B& box = roundA ? b : a;
    const Vec3 q = flat ? ClosestOnBox2D(box, round.center) : ClosestOnBox(box, round.center);
    return sqr(round.center - q) < round.radius * round.radius;
  }
  return flat ? Boxes2DOverlap(a, b) : BoxesOverlap(a, b);
}

// Distance along a unit ray to where it enters the shape, or a negative value for a miss.
// A ray that starts inside the shape does not see it.
template <class B>
inline float RaySphereEnter(const B& b, const Vec3& o, const Vec3& d, float len, Vec3& normal) {
  const Vec3 m = o - b.center;
  const float c = m.SqrMagnitude() - b.radius * b.radius;
  if (c < 0) return -1;
  const float bb = Dot(m, d);
  if (bb > 0) return -1;
  const float disc = bb * bb - c;
  if (disc < 0) return -1;
  const float t = -bb - std::sqrt(disc);
  if (t > len) return -1;
  normal = b.radius > 0 ? (o + d * t - b.center) / b.radius : -d;
  return t;
}

template <class B>
float RayEnter(const B& b, const Vec3& o, const Vec3& d, float len, Vec3& normal) {
  if (b.shape == ColliderShape::Sphere) return RaySphereEnter(b, o, d, len, normal);
  // Box: slabs in the box's own frame.
  const Vec3 m = o - b.center;
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  int face = -1;
  float faceSign = 0;
  for (int i = 0; i < 3; ++i) {
    const float lo = Dot(m, b.axis[i]), ld = Dot(d, b.axis[i]), h = At(b.half, i);
    if (std::fabs(ld) < 1e-12f) {
      if (std::fabs(lo) > h) return -1;
      continue;
    }
    float t1 = (-h - lo) / ld, t2 = (h - lo) / ld;
    float sign = -1;  // entering through the near face, against its axis
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      face = i;
      faceSign = sign;
    }
    tmax = std::min(tmax, t2);
  }
  if (face < 0 || tmin > tmax || tmin < 0 || tmin > len) return -1;
  normal = b.axis[face] * faceSign;
  return tmin;
}

}  // namespace

// Inline: most queries of a frame find everything in place and pay only this test.
inline void Physics::EnsureSynced() {
  if (syncedFrame_ == engine_.clock().FrameCount() && !queryStructureDirty_ && !queryShapesDirty_) return;
  Resync();
}

}  // namespace zorv
