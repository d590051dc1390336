#include "platform/world/physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/engine/engine.h"
#include "platform/world/rigidbody.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorv {

namespace {

constexpr float kParallel = 1e-6f;  // keeps the box separation test sound for near-parallel edges
constexpr float kFar = 1e30f;       // far beyond any world
constexpr float kReach = 1e7f;      // how far an endless ray looks: squares of it stay finite
constexpr std::uint32_t kTriggerBit = 0x80000000u;
constexpr std::size_t kSweepMost = 384;  // 3D bodies the pair search sweeps rather than grids
constexpr std::uint8_t kWatchOwn = 1;    // a transform carrying a collider
constexpr std::uint8_t kWatchBelow = 2;  // one above such a transform
constexpr std::uint32_t kManyBodies = 0xFFFFFFFFu;  // watch tag of an object with several colliders

// The cell a grid coordinate falls in, clamped to the grid (and safe for any float).
int CellIndex(float v, int cells) {
  // Written as a negation so that NaN lands in cell 0 too. The upper bound is tested before the
  // cast because converting a float that does not fit an int is undefined.
  if (!(v > 0)) return 0;
  if (v >= static_cast<float>(cells - 1)) return cells - 1;
  return static_cast<int>(v);
}

// A grid cell's place in its row-major vector, multiplied in the vector's own size type.
std::size_t CellSlot(int x, int z, int cellsX) {
  return static_cast<std::size_t>(z) * static_cast<std::size_t>(cellsX) + static_cast<std::size_t>(x);
}

// Bit for bit, as memcmp would: a NaN field still matches itself and -0 is not 0.
template <std::size_t N>
bool SameBits(const float (&a)[N], const float (&b)[N]) {
  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < N; ++i) diff |= std::bit_cast<std::uint32_t>(a[i]) ^ std::bit_cast<std::uint32_t>(b[i]);
  return diff == 0;
}

// Without a branch: 0 x (inf or NaN) is NaN, and NaN spreads through the sum.
bool Finite(const Vec3& v) { return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f == 0.0f; }

// 1/x, kept finite so that slab tests never meet 0 x infinity.
float SafeInverse(float x) {
  // At 1e-20 the result is about 1e20; anything smaller, zero included, becomes plus or minus
  // 1e30, which times a zero distance is still 0.
  if (std::fabs(x) > 1e-20f) return 1.0f / x;
  return x < 0 ? -kFar : kFar;
}

Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float At(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float Dot2(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y; }
bool Flat(ColliderShape s) { return s == ColliderShape::Circle2D || s == ColliderShape::Box2D; }

struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::One();
};

// World pose in one walk up the tree, with the same arithmetic as Transform.
Pose WorldPose(const GameObject& o) {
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
  // From the root down, with position updated before rotation and scale because a child's offset
  // is measured in its parent's frame: a parent at x = 10 with scale 2 puts a child at local x = 1
  // at 12.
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
const void* OwnerOf(const Collider& c) {
  for (const GameObject* o = &c.gameObject(); o; o = o->Parent())
    if (o->GetComponent<Rigidbody>()) return o;
  return &c.gameObject();
}

std::uint8_t LayerIndex(int layer) { return static_cast<std::uint8_t>(layer >= 0 && layer < 32 ? layer : 0); }

}  // namespace

// ---- shapes ---------------------------------------------------------------------------------

namespace {

template <class B>
Vec3 ClosestOnBox(const B& b, const Vec3& p) {
  const Vec3 d = p - b.center;
  Vec3 q = b.center;
  // Clamps the offset along each box axis to the half size, so a point inside comes back as
  // itself, up to rounding. With a half size of 1, an offset of 3 along an axis is cut to 1.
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
  // A point within the radius is its own closest point. That also covers the centre itself, where
  // the division would be by 0.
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
  // First a's three face directions: the boxes are apart if the centre distance along one is at
  // least the sum of their reaches along it.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) >= ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >=
        ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])
      return false;
  // Last the nine directions square to one edge of each box, which catch boxes that pass each
  // other edge to edge. The projections come straight from r; the cross product itself is not
  // formed.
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
  // For two rectangles the directions of their sides are enough. Reaching exactly as far counts as
  // apart: two unit squares whose centres are 1 apart give 1 >= 0.5 + 0.5 and do not overlap.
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
  // Both shapes must be of the same kind, flat or solid, since only a is asked; Sweep keeps to
  // that by running over the two lists separately.
  const bool flat = Flat(a.shape);
  auto sqr = [flat](const Vec3& d) { return flat ? d.x * d.x + d.y * d.y : d.SqrMagnitude(); };
  if (roundA && roundB) {
    const float r = a.radius + b.radius;
    // Squares are compared to spare the root, and the strict sign means that spheres or circles
    // that merely touch do not meet.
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
  // With a unit direction the distance solves t*t + 2*bb*t + c = 0. Aimed at a sphere of radius 1
  // from 5 units off its centre, c = 24 and bb = -5, so disc = 1 and t = 5 - 1 = 4.
  const float c = m.SqrMagnitude() - b.radius * b.radius;
  if (c < 0) return -1;
  const float bb = Dot(m, d);
  // Outside and moving away from the centre: both roots lie behind the start.
  if (bb > 0) return -1;
  const float disc = bb * bb - c;
  if (disc < 0) return -1;
  const float t = -bb - std::sqrt(disc);
  if (t > len) return -1;
  normal = b.radius > 0 ? (o + d * t - b.center) / b.radius : -d;
  return t;
}

// Cuts the ray with three pairs of parallel planes; it is inside the box from the last entry to
// the first exit. From x = -5 along +x, a box of half size 1 at the origin is entered at 4 and
// left at 6, with the normal towards -x.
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
      // Running parallel to this pair of planes, the ray either lies between them throughout or
      // misses; dividing by ld would give nothing useful.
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
  // A negative tmin means that the start is inside the box or past it. With no face found, no axis
  // gave a crossing, as for a zero direction.
  if (face < 0 || tmin > tmax || tmin < 0 || tmin > len) return -1;
  normal = b.axis[face] * faceSign;
  return tmin;
}

}  // namespace

// ---- service --------------------------------------------------------------------------------

Physics& Physics::Of(Engine& engine) {
  // Finds or creates: the first call for an engine also hooks Simulate into its fixed step, later
  // calls hand back the same object.
  if (Physics* p = engine.services().Find<Physics>()) return *p;
  Physics& p = engine.services().Emplace<Physics>(engine);
  // The step ends with this physics: a replaced one does not step twice.
  engine.AddFixedStepSystem([physics = &p, alive = std::weak_ptr<const bool>(p.alive_)] {
    if (alive.lock()) physics->Simulate();
  });
  return p;
}

Physics::Physics(Engine& engine) : engine_(engine) {
  std::fill(std::begin(collisionMask_), std::end(collisionMask_), kAllLayers);
}

Physics::~Physics() = default;

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  // Both directions are written, which Meets relies on: it looks up the mask of one side only.
  const std::uint32_t bitA = 1u << a, bitB = 1u << b;
  if (ignore) {
    collisionMask_[a] &= ~bitB;
    collisionMask_[b] &= ~bitA;
  } else {
    collisionMask_[a] |= bitB;
    collisionMask_[b] |= bitA;
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (collisionMask_[a] & (1u << b)) == 0;
}

// ---- registration ---------------------------------------------------------------------------

void Physics::Add(Collider& c) {
  if (c.slot_ != Collider::kNoSlot) return;
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(bodies_.size());
    bodies_.emplace_back();
  }
  Body& b = bodies_[slot];
  b = Body{};
  b.collider = c.HandleAs<Collider>();
  b.object = c.gameObject().GetHandle();
  b.owner = OwnerOf(c);
  b.id = nextId_++;
  b.shape = c.Shape();
  b.live = true;
  Shape(b);
  c.slot_ = slot;
  ++liveCount_;
  queryStructureDirty_ = true;
  // Its fields are often set just after enabling: shaped again by the next query.
  fresh_.push_back(slot);
  Transform& t = c.gameObject().transform();
  t.Watch(kWatchOwn, engine_.MovedEpoch());
  // The tag names the object's one body; with more (ever) they are looked up.
  t.SetWatchTag(t.WatchTag() == 0 || t.WatchTag() == slot + 1 ? slot + 1 : kManyBodies);
  WatchAbove(c.gameObject());
  (Flat(b.shape) ? order2_ : order3_).push_back(slot);
}

void Physics::Remove(Collider& c) {
  if (c.slot_ == Collider::kNoSlot) return;
  // The record is only marked dead. Its slot number still stands in an order list, and if Add
  // could take the slot before Sweep drops that entry, the new body would be listed twice.
  if (c.slot_ < bodies_.size() && bodies_[c.slot_].live) {
    bodies_[c.slot_].live = false;
    removed_.push_back(c.slot_);
    --liveCount_;
    queryStructureDirty_ = true;
  }
  c.slot_ = Collider::kNoSlot;
}

void Physics::AddBody(Rigidbody& r) {
  if (r.slot_ != Rigidbody::kNoSlot) return;
  r.slot_ = static_cast<std::uint32_t>(rigidbodies_.size());
  rigidbodies_.push_back(r.HandleAs<Rigidbody>());
  ownersDirty_ = true;
}

void Physics::RemoveBody(Rigidbody& r) {
  const std::uint32_t at = r.slot_;
  if (at == Rigidbody::kNoSlot || at >= rigidbodies_.size()) return;
  // The last entry fills the gap and has its slot_ corrected. When r is itself the last one, the
  // list has already shrunk past it and there is nothing to correct.
  rigidbodies_[at] = rigidbodies_.back();
  rigidbodies_.pop_back();
  if (at < rigidbodies_.size())
    if (Rigidbody* moved = rigidbodies_[at].Get()) moved->slot_ = at;
  r.slot_ = Rigidbody::kNoSlot;
  ownersDirty_ = true;
}

void Physics::RefreshOwners() {
  for (Body& b : bodies_)
    if (b.live)
      if (const Collider* c = b.collider.Get()) b.owner = OwnerOf(*c);
}

// ---- world shapes ---------------------------------------------------------------------------

namespace {
// The fields a collider's shape is made from, as plain numbers.
void ShapeFields(const Collider& c, float (&out)[6]) {
  // Unused places are zeroed, otherwise leftover values would make an unchanged shape look
  // changed.
  std::fill(std::begin(out), std::end(out), 0.0f);
  switch (c.Shape()) {
    case ColliderShape::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(c);
      out[0] = sc.center.x, out[1] = sc.center.y, out[2] = sc.center.z, out[3] = sc.radius;
      break;
    }
    case ColliderShape::Box: {
      const auto& bc = static_cast<const BoxCollider&>(c);
      out[0] = bc.center.x, out[1] = bc.center.y, out[2] = bc.center.z;
      out[3] = bc.size.x, out[4] = bc.size.y, out[5] = bc.size.z;
      break;
    }
    case ColliderShape::Circle2D: {
      const auto& cc = static_cast<const CircleCollider2D&>(c);
      out[0] = cc.offset.x, out[1] = cc.offset.y, out[2] = cc.radius;
      break;
    }
    case ColliderShape::Box2D: {
      const auto& bc = static_cast<const BoxCollider2D&>(c);
      out[0] = bc.offset.x, out[1] = bc.offset.y, out[2] = bc.size.x, out[3] = bc.size.y;
      break;
    }
  }
}
}  // namespace

// Holds when the collider's numbers are the same bits and the chain of parents has the same
// objects with the same transform versions, so a move of some ancestor or a new parent is noticed
// too.
bool Physics::Unchanged(const Body& b, const GameObject& object, const float (&fields)[6]) {
  if (!SameBits(fields, b.seenFields)) return false;
  int depth = 0;
  for (const GameObject* o = &object; o; o = o->Parent(), ++depth) {
    if (depth >= b.seenDepth) return false;
    const Body::SeenPose& seen = b.seen[depth];
    const Transform& t = o->transform();
    if (seen.object != o || seen.version != t.Version()) return false;
  }
  return depth == b.seenDepth;
}

void Physics::Remember(Body& b, const GameObject& object, const float (&fields)[6]) {
  std::copy(std::begin(fields), std::end(fields), std::begin(b.seenFields));
  int depth = 0;
  for (const GameObject* o = &object; o; o = o->Parent(), ++depth) {
    if (depth == Body::kSeenDepth) {
      b.seenDepth = 0;  // too deep to keep: made anew each time
      return;
    }
    const Transform& t = o->transform();
    b.seen[depth] = {o, t.Version()};
  }
  b.seenDepth = depth;
}

// Returns false just when the collider is gone, which RefreshShapes takes as a removal. Otherwise
// it brings the world shape and its bounds up to date, skipping the work where the inputs still
// match.
bool Physics::Shape(Body& b) {
  const Collider* c = b.collider.Get();
  if (!c) return false;
  // Read before the early return, because these are not among the remembered fields and would
  // otherwise go stale.
  b.trigger = c->isTrigger;
  b.layer = LayerIndex(c->layer);
  b.layerBit = 1u << b.layer;

  // Unchanged inputs (a wall, a standing enemy): the shape stands as it is.
  const GameObject& object = c->gameObject();
  float fields[6];
  ShapeFields(*c, fields);
  if (b.seenDepth > 0 && Unchanged(b, object, fields)) return true;
  Remember(b, object, fields);

  const Pose pose = WorldPose(c->gameObject());
  // Sizes use the scale without its sign, so a mirrored object keeps positive extents, while
  // place() keeps the sign so that offsets are mirrored.
  const Vec3 s = Abs(pose.scale);
  const Axes axes(pose.rotation);
  auto place = [&pose, &axes](const Vec3& local) { return pose.position + axes * Mul(pose.scale, local); };
  switch (b.shape) {
    case ColliderShape::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(*c);
      b.center = place(sc.center);
      // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at
      // scale (1, 2, 3) becomes 1.5.
      b.radius = std::fabs(sc.radius) * std::max({s.x, s.y, s.z});
      const Vec3 r{b.radius, b.radius, b.radius};
      b.lo = b.center - r;
      b.hi = b.center + r;
      break;
    }
    case ColliderShape::Box: {
      const auto& bc = static_cast<const BoxCollider&>(*c);
      b.center = place(bc.center);
      b.axis[0] = axes.x;
      b.axis[1] = axes.y;
      b.axis[2] = axes.z;
      b.half = Mul(Abs(bc.size), s) * 0.5f;
      // The reach of a turned box along a world axis is the sum of its half sizes, weighted by how
      // far their axes lean that way. Half sizes of 1 turned 45 degrees about y reach 0.707 +
      // 0.707 = 1.414 along x.
      const Vec3 e = Abs(b.axis[0]) * b.half.x + Abs(b.axis[1]) * b.half.y + Abs(b.axis[2]) * b.half.z;
      b.lo = b.center - e;
      b.hi = b.center + e;
      break;
    }
    case ColliderShape::Circle2D: {
      const auto& cc = static_cast<const CircleCollider2D&>(*c);
      b.center = place({cc.offset.x, cc.offset.y, 0});
      b.radius = std::fabs(cc.radius) * std::max(s.x, s.y);
      b.lo = {b.center.x - b.radius, b.center.y - b.radius, 0};
      b.hi = {b.center.x + b.radius, b.center.y + b.radius, 0};
      break;
    }
    case ColliderShape::Box2D: {
      const auto& bc = static_cast<const BoxCollider2D&>(*c);
      b.center = place({bc.offset.x, bc.offset.y, 0});
      // A flat box keeps just the turn within the x-y plane: its x axis is flattened and made unit
      // length again. If it pointed straight along z nothing is left, and the world's right stands
      // in.
      Vec3 right = axes.x;
      right.z = 0;
      right = right.Normalized();
      if (right.SqrMagnitude() == 0) right = Vec3::Right();
      b.axis[0] = right;
      b.axis[1] = {-right.y, right.x, 0};
      b.axis[2] = Vec3::Forward();
      b.half = {std::fabs(bc.size.x) * s.x * 0.5f, std::fabs(bc.size.y) * s.y * 0.5f, 0};
      const float ex = std::fabs(right.x) * b.half.x + std::fabs(right.y) * b.half.y;
      const float ey = std::fabs(right.y) * b.half.x + std::fabs(right.x) * b.half.y;
      b.lo = {b.center.x - ex, b.center.y - ey, 0};
      b.hi = {b.center.x + ex, b.center.y + ey, 0};
      break;
    }
  }
  return true;
}

void Physics::Reshape(std::uint32_t slot) {
  Body& b = bodies_[slot];
  if (b.live && !Shape(b)) {
    // Gone without being disabled: treat as removed.
    b.live = false;
    removed_.push_back(slot);
    --liveCount_;
    queryStructureDirty_ = true;
  }
}

void Physics::RefreshShapes() {
  compactBounds_ = bodies_.size() > kSweepMost;
  if (!compactBounds_) {
    for (std::uint32_t i = 0; i < bodies_.size(); ++i) Reshape(i);
    fresh_.clear();
    return;
  }
  slotBounds_.resize(bodies_.size());
  for (std::uint32_t i = 0; i < bodies_.size(); ++i) {
    Reshape(i);
    const Body& b = bodies_[i];
    SlotBounds& kept = slotBounds_[i];  // field by field: a whole-struct copy goes through the stack
    kept.lo = b.lo;
    kept.hi = b.hi;
    kept.live = b.live;
  }
  fresh_.clear();
}

void Physics::DropMoved() {
  engine_.TakeMoved(moved_);
  moved_.clear();
}

void Physics::WatchAbove(const GameObject& o) {
  for (const GameObject* p = o.Parent(); p && (p->transform().Watched() & kWatchBelow) == 0; p = p->Parent())
    const_cast<GameObject*>(p)->transform().Watch(kWatchBelow, engine_.MovedEpoch());
}

void Physics::ReshapeBelow(const GameObject& o) {
  const Transform& t = o.transform();
  const std::uint8_t watched = t.Watched();
  if (const std::uint32_t tag = t.WatchTag(); tag != kManyBodies && tag != 0) {
    // Its one body (checked: the slot may have gone to another since).
    if (tag - 1 < bodies_.size() && bodies_[tag - 1].object.Raw() == &o) Reshape(tag - 1);
  } else if (watched & kWatchOwn) {
    for (const auto& component : o.Components())
      if (const auto* c = dynamic_cast<const Collider*>(component.get()); c && c->slot_ < bodies_.size())
        Reshape(c->slot_);
  }
  if (watched & kWatchBelow)
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
      if (const GameObject* child = o.Child(i); child->transform().Watched() != 0) ReshapeBelow(*child);
}

void Physics::ReshapeMoved() {
  engine_.TakeMoved(moved_);
  for (GameObject* o : moved_)
    if (o) {
      WatchAbove(*o);  // it may have moved to another parent
      ReshapeBelow(*o);
    }
  moved_.clear();
  for (std::uint32_t slot : fresh_) Reshape(slot);
  fresh_.clear();
}

void Physics::SyncTransforms() {
  RefreshShapes();
  DropMoved();
  syncedFrame_ = engine_.clock().FrameCount();
  queryShapesDirty_ = true;
}

// Inline: most queries of a frame find everything in place and pay only this test.
inline void Physics::EnsureSynced() {
  if (syncedFrame_ == engine_.clock().FrameCount() && !queryStructureDirty_ && !queryShapesDirty_) return;
  Resync();
}

void Physics::Resync() {
  const std::uint64_t frame = engine_.clock().FrameCount();
  if (syncedFrame_ != frame) {
    // The first query of a frame: after this frame's step, only what moved since; else all.
    // When most bodies moved, the plain walk over all of them costs less than the list.
    if (steppedFrame_ == frame && 2 * engine_.MovedCount() < liveCount_) {
      ReshapeMoved();
    } else {
      RefreshShapes();
      DropMoved();
    }
    syncedFrame_ = frame;
    queryShapesDirty_ = true;
  }
  if (queryStructureDirty_) {
    RebuildQueryBoxes();
  } else if (queryShapesDirty_) {
    RefreshQueryBoxes();
  }
}

void Physics::RefreshQueryBoxes() {
  queryShapesDirty_ = false;
  const float gx1 = gridX_ + static_cast<float>(cellsX_) * cellSize_;
  const float gz1 = gridZ_ + static_cast<float>(cellsZ_) * cellSize_;
  enum class Seen { Gone, Same, Moved };
  auto refresh = [this](QueryBox& q) {
    // The top bit of a query slot carries the trigger flag, so it is masked off before the number
    // is used as an index.
    const std::uint32_t slot = q.slot & ~kTriggerBit;
    const Body& b = bodies_[slot];
    if (!b.live) return Seen::Gone;
    const std::uint32_t tagged = slot | (b.trigger ? kTriggerBit : 0u);
    if (SameBits(q.lo, b.lo) && SameBits(q.hi, b.hi) && q.layerBit == b.layerBit && q.slot == tagged)
      return Seen::Same;
    q.layerBit = b.layerBit;
    q.slot = tagged;
    q.lo = b.lo;
    q.hi = b.hi;
    return Seen::Moved;
  };
  bool wideMoved = false;
  for (QueryBox& q : wideBoxes_) {
    const Seen seen = refresh(q);
    if (seen == Seen::Gone) return RebuildQueryBoxes();
    wideMoved |= seen == Seen::Moved;
  }
  if (wideMoved) FileWide();
  for (std::size_t i = 0; i < queryBoxes_.size(); ++i) {
    QueryBox& q = queryBoxes_[i];
    const Seen seen = refresh(q);
    if (seen == Seen::Gone) return RebuildQueryBoxes();
    if (seen == Seen::Same) continue;
    // Filed anew where it moved to other cells; the grid is built anew only when a box leaves
    // it or its size class.
    const bool fits = q.lo.x >= gridX_ && q.hi.x <= gx1 && q.lo.z >= gridZ_ && q.hi.z <= gz1 &&
                      std::max(q.hi.x - q.lo.x, q.hi.z - q.lo.z) <= wideLimit_;
    if (!fits) return RebuildQueryBoxes();
    const CellRange now = CellsOf(q);
    const auto box = static_cast<std::uint32_t>(i);
    // Still in the same cells: the bounds there are overwritten in place, without taking lanes out
    // and adding them back.
    if (now == cellRanges_[i]) {
      Refile(box, now);
      continue;
    }
    // Works although q already holds the new bounds: the lanes are found by body slot, in the old
    // range.
    Unfile(box, cellRanges_[i]);
    File(box, now);
    cellRanges_[i] = now;
  }
}

Physics::CellRange Physics::CellsOf(const QueryBox& q) const {
  // A ten-thousandth of a cell of margin, so that rounding does not leave a box out of a cell it
  // just touches.
  const float slack = 1e-4f * cellSize_;
  return {CellIndex((q.lo.x - slack - gridX_) * inverseCell_, cellsX_),
          CellIndex((q.hi.x + slack - gridX_) * inverseCell_, cellsX_),
          CellIndex((q.lo.z - slack - gridZ_) * inverseCell_, cellsZ_),
          CellIndex((q.hi.z + slack - gridZ_) * inverseCell_, cellsZ_)};
}

void Physics::RebuildQueryBoxes() {
  queryStructureDirty_ = queryShapesDirty_ = false;
  queryBoxes_.clear();
  wideBoxes_.clear();
  widths_.clear();
  cellsX_ = cellsZ_ = 0;
  FileWide();
  for (std::uint32_t slot : order3_) {
    const Body& b = bodies_[slot];
    if (!b.live) continue;
    queryBoxes_.push_back({b.lo, b.layerBit, b.hi, slot | (b.trigger ? kTriggerBit : 0u)});
    widths_.push_back(std::max(b.hi.x - b.lo.x, b.hi.z - b.lo.z));
  }
  if (queryBoxes_.empty()) return;
  // Cells of about four boxes each, one test of a group, over the space the usual boxes fill
  // (at least twice the usual box, at most 64 a side): a step of the walk costs about what a
  // group does. A box more than eight cells wide (the ground, say) would sit in too many
  // cells and goes to its own list.
  const auto middle = widths_.begin() + static_cast<std::ptrdiff_t>(widths_.size() / 2);
  std::nth_element(widths_.begin(), middle, widths_.end());
  const float usual = std::max(*middle, 0.01f);
  auto extentOf = [](const std::vector<QueryBox>& boxes, float limit, float& x0, float& x1, float& z0, float& z1) {
    x0 = z0 = kFar;
    x1 = z1 = -kFar;
    std::size_t count = 0;
    for (const QueryBox& q : boxes) {
      if (!(std::max(q.hi.x - q.lo.x, q.hi.z - q.lo.z) <= limit) || !Finite(q.lo) || !Finite(q.hi)) continue;
      x0 = std::min(x0, q.lo.x);
      x1 = std::max(x1, q.hi.x);
      z0 = std::min(z0, q.lo.z);
      z1 = std::max(z1, q.hi.z);
      ++count;
    }
    return count;
  };
  constexpr int kMaxCells = 64;
  auto sizeCells = [this, usual](float x0, float x1, float z0, float z1, std::size_t count) {
    const float spanX = std::max(x1 - x0, 1e-3f), spanZ = std::max(z1 - z0, 1e-3f);
    cellSize_ = std::max({std::sqrt(4.0f * spanX * spanZ / static_cast<float>(std::max<std::size_t>(count, 1))),
                          2.0f * usual, spanX / kMaxCells, spanZ / kMaxCells});
  };
  // Measured first: the order a call reads its arguments in is each compiler's own.
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  const std::size_t usualCount = extentOf(queryBoxes_, 8.0f * usual, x0, x1, z0, z1);
  sizeCells(x0, x1, z0, z1, usualCount);
  wideLimit_ = 8.0f * cellSize_;
  std::size_t n = 0;
  for (const QueryBox& q : queryBoxes_) {
    // Boxes beyond reason (a broken transform) stay out of the grid's arithmetic.
    if (!(std::max(q.hi.x - q.lo.x, q.hi.z - q.lo.z) <= wideLimit_) || !Finite(q.lo) || !Finite(q.hi)) {
      wideBoxes_.push_back(q);
    } else {
      queryBoxes_[n++] = q;
    }
  }
  queryBoxes_.resize(n);
  FileWide();
  if (n == 0) return;
  // Half a cell of room around the boxes, so that small moves keep the grid.
  extentOf(queryBoxes_, kFar, x0, x1, z0, z1);
  const float spanX = std::max(x1 - x0, 1e-3f) + cellSize_, spanZ = std::max(z1 - z0, 1e-3f) + cellSize_;
  cellSize_ = std::max({cellSize_, spanX / kMaxCells, spanZ / kMaxCells});
  inverseCell_ = 1.0f / cellSize_;
  cellsX_ = std::clamp(static_cast<int>(spanX * inverseCell_) + 1, 1, kMaxCells);
  cellsZ_ = std::clamp(static_cast<int>(spanZ * inverseCell_) + 1, 1, kMaxCells);
  gridX_ = (x0 + x1) * 0.5f - static_cast<float>(cellsX_) * cellSize_ * 0.5f;
  gridZ_ = (z0 + z1) * 0.5f - static_cast<float>(cellsZ_) * cellSize_ * 0.5f;
  cellRanges_.resize(n);
  cells_.resize(static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsZ_));
  for (Cell& cell : cells_) {
    cell.groups.clear();
    cell.count = 0;
  }
  for (std::uint32_t i = 0; i < n; ++i) File(i, cellRanges_[i] = CellsOf(queryBoxes_[i]));
}

namespace {
// Four boxes share a group, with like coordinates side by side, so that Cast can load one bound of
// four boxes at once.
template <class G, class Q>
void SetLane(G& g, std::uint32_t lane, const Q& q) {
  g.lo[0][lane] = q.lo.x, g.lo[1][lane] = q.lo.y, g.lo[2][lane] = q.lo.z;
  g.hi[0][lane] = q.hi.x, g.hi[1][lane] = q.hi.y, g.hi[2][lane] = q.hi.z;
  g.layerBit[lane] = q.layerBit;
  g.slot[lane] = q.slot;
}

// Emptying the source lane after the copy also suits a move onto itself: when the removed box was
// the last one, its lane simply ends up cleared. The zero layer bit then fails the layer test in
// Cast.
template <class G>
void MoveLane(G& g, std::uint32_t lane, G& from, std::uint32_t fromLane) {
  for (int a = 0; a < 3; ++a) {
    g.lo[a][lane] = from.lo[a][fromLane];
    g.hi[a][lane] = from.hi[a][fromLane];
    from.lo[a][fromLane] = from.hi[a][fromLane] = 0;
  }
  g.layerBit[lane] = from.layerBit[fromLane];
  g.slot[lane] = from.slot[fromLane];
  from.layerBit[fromLane] = from.slot[fromLane] = 0;
}

// The lane holding the body's box, or the cell's count when it holds none.
template <class C>
std::uint32_t FindLane(const C& cell, std::uint32_t bodySlot) {
#if defined(__SSE2__)
  // A group at a time: every moving box is looked up in its cells on each refresh.
  const __m128i want = _mm_set1_epi32(static_cast<int>(bodySlot));
  const __m128i body = _mm_set1_epi32(static_cast<int>(~kTriggerBit));
  for (std::uint32_t g = 0; g * 4 < cell.count; ++g) {
    const __m128i slots = _mm_load_si128(reinterpret_cast<const __m128i*>(cell.groups[g].slot));
    const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(slots, body), want)));
    if (same != 0) {
      const std::uint32_t i = g * 4 + static_cast<std::uint32_t>(std::countr_zero(static_cast<unsigned>(same)));
      // A cleared lane has slot 0 and would pass for body 0. Lanes in use come first, so a match
      // at or beyond the count means that the body is not here.
      return i < cell.count ? i : cell.count;
    }
  }
  return cell.count;
#else
  for (std::uint32_t i = 0; i < cell.count; ++i)
    if ((cell.groups[i / 4].slot[i % 4] & ~kTriggerBit) == bodySlot) return i;
  return cell.count;
#endif
}
}  // namespace

void Physics::FileWide() {
  wide_.groups.clear();
  wide_.count = 0;
  looseBoxes_.clear();
  for (const QueryBox& q : wideBoxes_) {
    if (!Finite(q.lo) || !Finite(q.hi)) {
      looseBoxes_.push_back(q);
      continue;
    }
    if (wide_.count / 4 == wide_.groups.size()) wide_.groups.emplace_back();
    SetLane(wide_.groups[wide_.count / 4], wide_.count % 4, q);
    ++wide_.count;
  }
}

void Physics::File(std::uint32_t box, const CellRange& r) {
  const QueryBox& q = queryBoxes_[box];
  for (int z = r.az; z <= r.bz; ++z)
    for (int x = r.ax; x <= r.bx; ++x) {
      Cell& cell = cells_[CellSlot(x, z, cellsX_)];
      if (cell.count / 4 == cell.groups.size()) cell.groups.emplace_back();
      SetLane(cell.groups[cell.count / 4], cell.count % 4, q);
      ++cell.count;
    }
}

void Physics::Unfile(std::uint32_t box, const CellRange& r) {
  const std::uint32_t bodySlot = queryBoxes_[box].slot & ~kTriggerBit;
  for (int z = r.az; z <= r.bz; ++z)
    for (int x = r.ax; x <= r.bx; ++x) {
      Cell& cell = cells_[CellSlot(x, z, cellsX_)];
      const std::uint32_t lane = FindLane(cell, bodySlot);
      if (lane == cell.count) continue;
      // The last lane fills the gap, so the lanes in use stay packed from the first.
      const std::uint32_t last = --cell.count;
      MoveLane(cell.groups[lane / 4], lane % 4, cell.groups[last / 4], last % 4);
    }
}

void Physics::Refile(std::uint32_t box, const CellRange& r) {
  const QueryBox& q = queryBoxes_[box];
  const std::uint32_t bodySlot = q.slot & ~kTriggerBit;
  for (int z = r.az; z <= r.bz; ++z)
    for (int x = r.ax; x <= r.bx; ++x) {
      Cell& cell = cells_[CellSlot(x, z, cellsX_)];
      const std::uint32_t lane = FindLane(cell, bodySlot);
      if (lane != cell.count) SetLane(cell.groups[lane / 4], lane % 4, q);
    }
}

// ---- step -----------------------------------------------------------------------------------

bool Physics::Meets(const Body& a, const Body& b) const {
  // Parts of one rigid body do not touch each other. One mask lookup is enough because
  // IgnoreLayerCollision keeps the table symmetric.
  return a.owner != b.owner && (collisionMask_[a.layer] & b.layerBit) != 0;
}

template <class Bounds>
void Physics::SortByX(std::vector<std::uint32_t>& order, const std::vector<Bounds>& bounds) {
  std::size_t n = 0;
  for (std::uint32_t slot : order)
    if (bounds[slot].live) order[n++] = slot;
  order.resize(n);
  // The order of the last step is nearly right, so insertion sort is close to linear.
  for (std::size_t i = 1; i < n; ++i) {
    const std::uint32_t slot = order[i];
    const float x = bounds[slot].lo.x;
    std::size_t j = i;
    for (; j > 0 && bounds[order[j - 1]].lo.x > x; --j) order[j] = order[j - 1];
    order[j] = slot;
  }
}

void Physics::Test(std::uint32_t first, std::uint32_t second) {
  const Body& a = bodies_[first];
  const Body& b = bodies_[second];
  if (!Meets(a, b) || !Overlap(a, b)) return;
  Vec3 point = (ClosestOn(a, b.center) + ClosestOn(b, a.center)) * 0.5f;
  const std::uint64_t lo = std::min(a.id, b.id), hi = std::max(a.id, b.id);
  found_.push_back({(lo << 32) | hi, first, second, point});
}

template <class Bounds>
void Physics::Sweep(const std::vector<std::uint32_t>& order, const std::vector<Bounds>& bounds, bool flat) {
  const std::size_t n = order.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Bounds& a = bounds[order[i]];
    for (std::size_t j = i + 1; j < n; ++j) {
      const Bounds& b = bounds[order[j]];
      if (b.lo.x > a.hi.x) break;
      const bool apartZ = !flat && ((b.lo.z > a.hi.z) | (b.hi.z < a.lo.z));
      if ((b.lo.y > a.hi.y) | (b.hi.y < a.lo.y) | apartZ) continue;
      Test(order[i], order[j]);
    }
  }
}

namespace {
// Bounds apart on some axis (touching counts as meeting, as on the sweep's axis).
template <class P>
bool Apart(const P& a, const P& b) {
  return (b.lo.x > a.hi.x) | (b.hi.x < a.lo.x) | (b.lo.y > a.hi.y) | (b.hi.y < a.lo.y) | (b.lo.z > a.hi.z) |
         (b.hi.z < a.lo.z);
}
}  // namespace

void Physics::GridPairs(const std::vector<std::uint32_t>& order) {
  // A pair is oriented as the sweep along x would meet it: the one first in x order is `a`,
  // so contacts name their objects in the same order whichever way they were found.
  const std::size_t n = order.size();
  // Up to a few hundred bodies the sweep along x costs less than making the grid; past that
  // its candidates grow with the square root of the count on a map spread in x and z.
  if (n <= kSweepMost) return compactBounds_ ? Sweep(order, slotBounds_, false) : Sweep(order, bodies_, false);
  // One pass over the bodies into a compact list; the rest reads only that.
  pairAll_.resize(n);
  widths_.resize(n);
  for (std::uint32_t rank = 0; rank < n; ++rank) {
    const std::uint32_t slot = order[rank];
    const Vec3& lo = compactBounds_ ? slotBounds_[slot].lo : bodies_[slot].lo;
    const Vec3& hi = compactBounds_ ? slotBounds_[slot].hi : bodies_[slot].hi;
    pairAll_[rank] = {lo, hi, slot, rank, 0, 0};
    widths_[rank] = std::max(hi.x - lo.x, hi.z - lo.z);
  }
  const auto middle = widths_.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(widths_.begin(), middle, widths_.end());
  const float usual = std::max(*middle, 0.01f);
  auto width = [](const GridBody& g) { return std::max(g.hi.x - g.lo.x, g.hi.z - g.lo.z); };
  // Cells twice the usual body, or larger where bodies are sparse, so that there are about
  // two cells a body: the grid costs what the bodies do, wherever they spread.
  float x0 = kFar, x1 = -kFar, z0 = kFar, z1 = -kFar;
  std::size_t usualCount = 0;
  for (const GridBody& g : pairAll_) {
    if (!(width(g) <= 8.0f * usual) || !Finite(g.lo) || !Finite(g.hi)) continue;
    x0 = std::min(x0, g.lo.x), x1 = std::max(x1, g.hi.x);
    z0 = std::min(z0, g.lo.z), z1 = std::max(z1, g.hi.z);
    ++usualCount;
  }
  float cell = 2.0f * usual;
  if (usualCount > 0) {
    const float area = std::max(x1 - x0, 1e-3f) * std::max(z1 - z0, 1e-3f);
    cell = std::max(cell, std::sqrt(area / (2.0f * static_cast<float>(usualCount))));
  }
  // Bodies much wider than a cell (ground, long walls) and broken ones are tested against all.
  const float wideLimit = 4.0f * cell;
  x0 = z0 = kFar;
  x1 = z1 = -kFar;
  pairGrid_.resize(n);
  pairWide_.clear();
  std::size_t inGrid = 0;
  for (const GridBody& g : pairAll_) {
    if (!(width(g) <= wideLimit) || !Finite(g.lo) || !Finite(g.hi)) {
      pairWide_.push_back(g);
      continue;
    }
    pairGrid_[inGrid++] = g;
    x0 = std::min(x0, g.lo.x), x1 = std::max(x1, g.hi.x);
    z0 = std::min(z0, g.lo.z), z1 = std::max(z1, g.hi.z);
  }
  pairGrid_.resize(inGrid);
  auto test = [this](const GridBody& p, const GridBody& q) {
    if (p.rank < q.rank) {
      Test(p.slot, q.slot);
    } else {
      Test(q.slot, p.slot);
    }
  };
  for (std::size_t i = 0; i < pairWide_.size(); ++i) {
    const GridBody& w = pairWide_[i];
    for (std::size_t j = i + 1; j < pairWide_.size(); ++j)
      if (!Apart(w, pairWide_[j])) test(w, pairWide_[j]);
    for (const GridBody& g : pairGrid_)
      if (!Apart(w, g)) test(w, g);
  }
  if (pairGrid_.size() < 2) return;

  constexpr int kMaxSide = 4096;
  const float spanX = std::max(x1 - x0, 1e-3f), spanZ = std::max(z1 - z0, 1e-3f);
  cell = std::max({cell, spanX / kMaxSide, spanZ / kMaxSide});
  const float inverse = 1.0f / cell;
  const int cellsX = std::clamp(static_cast<int>(spanX * inverse) + 1, 1, kMaxSide);
  const int cellsZ = std::clamp(static_cast<int>(spanZ * inverse) + 1, 1, kMaxSide);
  // Each body in the cells its bounds cover, by counting first (no list per cell).
  pairCellStart_.assign(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ) + 1, 0);
  pairRanges_.resize(pairGrid_.size());
  for (std::size_t i = 0; i < pairGrid_.size(); ++i) {
    GridBody& g = pairGrid_[i];
    CellRange& r = pairRanges_[i];
    r = {CellIndex((g.lo.x - x0) * inverse, cellsX), CellIndex((g.hi.x - x0) * inverse, cellsX),
         CellIndex((g.lo.z - z0) * inverse, cellsZ), CellIndex((g.hi.z - z0) * inverse, cellsZ)};
    g.cellX = r.ax;
    g.cellZ = r.az;
    for (int z = r.az; z <= r.bz; ++z)
      for (int x = r.ax; x <= r.bx; ++x) ++pairCellStart_[CellSlot(x, z, cellsX) + 1];
  }
  for (std::size_t c = 1; c < pairCellStart_.size(); ++c) pairCellStart_[c] += pairCellStart_[c - 1];
  pairCellFill_.assign(pairCellStart_.begin(), pairCellStart_.end() - 1);
  pairEntries_.resize(pairCellStart_.back());
  for (std::size_t i = 0; i < pairGrid_.size(); ++i) {
    const CellRange& r = pairRanges_[i];
    for (int z = r.az; z <= r.bz; ++z)
      for (int x = r.ax; x <= r.bx; ++x)
        pairEntries_[pairCellFill_[CellSlot(x, z, cellsX)]++] = pairGrid_[i];
  }
  // A pair sharing several cells is tested in the one where both ranges start.
  for (int z = 0; z < cellsZ; ++z)
    for (int x = 0; x < cellsX; ++x) {
      const std::size_t c = CellSlot(x, z, cellsX);
      const std::uint32_t begin = pairCellStart_[c], end = pairCellStart_[c + 1];
      for (std::uint32_t i = begin; i < end; ++i) {
        const GridBody& p = pairEntries_[i];
        for (std::uint32_t j = i + 1; j < end; ++j) {
          const GridBody& q = pairEntries_[j];
          if (Apart(p, q) || std::max(p.cellX, q.cellX) != x || std::max(p.cellZ, q.cellZ) != z) continue;
          test(p, q);
        }
      }
    }
}

void Physics::Simulate() {
  if (stepping_) return;
  stepping_ = true;
  const float dt = static_cast<float>(engine_.clock().FixedDeltaTime());
  if (ownersDirty_) {
    RefreshOwners();
    ownersDirty_ = false;
  }
  for (std::size_t i = 0; i < rigidbodies_.size(); ++i)
    if (Rigidbody* r = rigidbodies_[i].Get(); r && r->IsActiveAndEnabled()) r->Integrate(gravity, dt);

  // The moved list stays for the frame's first query: what moves after this step joins it,
  // and what moved before is found unchanged at little cost.
  RefreshShapes();
  steppedFrame_ = engine_.clock().FrameCount();
  queryShapesDirty_ = true;
  found_.clear();
  if (compactBounds_) {
    SortByX(order3_, slotBounds_);
    GridPairs(order3_);
    SortByX(order2_, slotBounds_);
    Sweep(order2_, slotBounds_, true);
  } else {
    SortByX(order3_, bodies_);
    GridPairs(order3_);
    SortByX(order2_, bodies_);
    Sweep(order2_, bodies_, true);
  }
  std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) { return x.key < y.key; });

  // Merge with the pairs of the last step: both = stay, new only = enter, old only = exit.
  nextPairs_.clear();
  exits_.clear();
  std::size_t i = 0, j = 0;
  while (i < pairs_.size() || j < found_.size()) {
    if (j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key)) {
      exits_.push_back(std::move(pairs_[i++]));
    } else if (i == pairs_.size() || found_[j].key < pairs_[i].key) {
      const Found& f = found_[j++];
      const Body& a = bodies_[f.a];
      const Body& b = bodies_[f.b];
      Pair p;
      p.key = f.key;
      p.a = a.object;
      p.b = b.object;
      p.point = f.point;
      p.base = static_cast<std::uint8_t>((a.trigger || b.trigger ? 3 : 0) + (Flat(a.shape) ? 6 : 0));
      p.phase = 0;
      nextPairs_.push_back(std::move(p));
    } else {
      Pair p = std::move(pairs_[i++]);
      p.point = found_[j++].point;
      p.phase = 1;
      nextPairs_.push_back(std::move(p));
    }
  }
  pairs_.swap(nextPairs_);
  nextPairs_.clear();

  for (std::uint32_t slot : removed_) {
    bodies_[slot] = Body{};
    freeSlots_.push_back(slot);
  }
  removed_.clear();

  // Hooks may enable, disable or destroy colliders; that only changes the next step.
  for (const Pair& p : exits_) Deliver(p, 2);
  for (std::size_t k = 0; k < pairs_.size(); ++k) Deliver(pairs_[k], pairs_[k].phase);
  exits_.clear();
  stepping_ = false;
}

void Physics::Deliver(const Pair& p, std::uint8_t phase) {
  const auto event = static_cast<ContactEvent>(p.base + phase);
  if (GameObject* a = p.a.Get()) engine_.DeliverContact(*a, event, Contact{p.b, p.point.x, p.point.y, p.point.z});
  // Looked up after the first delivery, whose hook may have destroyed this object.
  if (GameObject* b = p.b.Get()) engine_.DeliverContact(*b, event, Contact{p.a, p.point.x, p.point.y, p.point.z});
}

// ---- queries --------------------------------------------------------------------------------

namespace {
// Clears a hit record field by field (cheaper than assigning a fresh one on every miss).
void Clear(RaycastHit& hit) {
  hit.collider.Reset();
  hit.gameObject.Reset();
  hit.tag.clear();
  hit.point = hit.normal = {};
  hit.distance = 0;
}
}  // namespace

bool Physics::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, std::uint32_t layerMask,
                       TriggerQuery triggers) {
  const Vec3 delta = to - from;
  const float len = delta.Magnitude();
  // Also catches a NaN length. Without a direction there is nothing to trace, so the result is a
  // miss with a cleared record.
  if (!(len > 0)) {
    Clear(hit);
    return false;
  }
  return Cast(from, delta * (1.0f / len), std::min(len, kReach), hit, layerMask, triggers);
}

bool Physics::Linecast(const Vec3& from, const Vec3& to, std::uint32_t layerMask, TriggerQuery triggers) {
  RaycastHit hit;
  return Linecast(from, to, hit, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      std::uint32_t layerMask, TriggerQuery triggers) {
  // The direction may have any length above zero, as it is scaled to 1; the distance then counts
  // in world units. An infinite maxDistance is cut to kReach.
  const float dirLen = direction.Magnitude();
  if (!(dirLen > 0) || !(maxDistance > 0)) {
    Clear(hit);
    return false;
  }
  return Cast(origin, direction * (1.0f / dirLen), std::min(maxDistance, kReach), hit, layerMask, triggers);
}

bool Physics::Cast(const Vec3& origin, const Vec3& d, float len, RaycastHit& hit, std::uint32_t layerMask,
                   TriggerQuery triggers) {
  if (!Finite(origin) || !Finite(d) || !(len >= 0)) {
    Clear(hit);
    return false;
  }
  EnsureSynced();
  const bool hitTriggers =
      triggers == TriggerQuery::Collide || (triggers == TriggerQuery::UseGlobal && queriesHitTriggers);
  const std::uint32_t skipTriggers = hitTriggers ? 0u : kTriggerBit;  // one test per box for both filters
  const Vec3 inv{SafeInverse(d.x), SafeInverse(d.y), SafeInverse(d.z)};
  float best = len;
  const Body* found = nullptr;
  Vec3 bestNormal;
  // Bounds are grown by a little more than rounding can move them, so the slab tests below
  // only let through more than the exact test takes, never less.
  const float pad = 1e-3f + 1e-5f * (std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z)}) + len);
  const Vec3 below = origin + Vec3{pad, pad, pad}, above = origin - Vec3{pad, pad, pad};
  // The exact shape, for a box whose bounds the line meets before the nearest hit so far.
  // The nearest hit does not depend on the order boxes come in (ties go to the lower id),
  // so a box met twice (it lies in two cells) changes nothing. Inlined: it runs for every
  // box that passes.
  auto exact = [&](std::uint32_t slot) __attribute__((always_inline)) {
    const Body& body = bodies_[slot & ~kTriggerBit];
    Vec3 normal;
    // Spheres inline: most lines meet only the shooter's own sphere and the target's.
    const float t = body.shape == ColliderShape::Sphere ? RaySphereEnter(body, origin, d, best, normal)
                                                        : RayEnter(body, origin, d, best, normal);
    if (t >= 0 && (t < best || !found || (t == best && body.id < found->id))) {
      best = t;
      found = &body;
      bestNormal = normal;
    }
  };
  // Bounds beyond reason (a broken transform) leave it to the exact test.
  for (const QueryBox& q : looseBoxes_)
    if ((q.layerBit & layerMask) != 0 && (q.slot & skipTriggers) == 0) exact(q.slot);

  // A cell's boxes four at a time: slabs along the line up to the nearest hit so far (most
  // boxes fail there), one branch per four.
#if defined(__SSE2__)
  const __m128 invX = _mm_set1_ps(inv.x), invY = _mm_set1_ps(inv.y), invZ = _mm_set1_ps(inv.z);
  const __m128 belowX = _mm_set1_ps(below.x), belowY = _mm_set1_ps(below.y), belowZ = _mm_set1_ps(below.z);
  const __m128 aboveX = _mm_set1_ps(above.x), aboveY = _mm_set1_ps(above.y), aboveZ = _mm_set1_ps(above.z);
  auto testGroup = [&](const BoxGroup& g) __attribute__((always_inline)) {
    const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.lo[0]), belowX), invX);
    const __m128 bx = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.hi[0]), aboveX), invX);
    const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.lo[1]), belowY), invY);
    const __m128 by = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.hi[1]), aboveY), invY);
    const __m128 az = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.lo[2]), belowZ), invZ);
    const __m128 bz = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(g.hi[2]), aboveZ), invZ);
    __m128 enter = _mm_max_ps(_mm_min_ps(ax, bx), _mm_min_ps(ay, by));
    enter = _mm_max_ps(_mm_max_ps(enter, _mm_min_ps(az, bz)), _mm_setzero_ps());
    __m128 leave = _mm_min_ps(_mm_max_ps(ax, bx), _mm_max_ps(ay, by));
    leave = _mm_min_ps(_mm_min_ps(leave, _mm_max_ps(az, bz)), _mm_set1_ps(best));
    // Layers and triggers only for the few that pass (an empty lane has no layer bit).
    for (auto bits = static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(enter, leave))); bits != 0; bits &= bits - 1) {
      const int i = std::countr_zero(bits);
      if ((g.layerBit[i] & layerMask) != 0 && (g.slot[i] & skipTriggers) == 0) exact(g.slot[i]);
    }
  };
#else
  auto testGroup = [&](const BoxGroup& g) {
    for (int i = 0; i < 4; ++i) {
      if ((g.layerBit[i] & layerMask) == 0 || (g.slot[i] & skipTriggers) != 0) continue;
      float enter = 0, leave = best;
      for (int k = 0; k < 3; ++k) {
        const float a = (g.lo[k][i] - At(below, k)) * At(inv, k), b = (g.hi[k][i] - At(above, k)) * At(inv, k);
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
      }
      if (enter <= leave) exact(g.slot[i]);
    }
  };
#endif

  const BoxGroup* wide = wide_.groups.data();
  for (const BoxGroup* end = wide + (wide_.count + 3) / 4; wide != end; ++wide) testGroup(*wide);
  if (cellsX_ == 0) return Report(found, origin, d, best, bestNormal, hit);

  // The part of the line over the grid, then its cells in order along the line (a 2D DDA);
  // nothing beyond a cell that starts after the best hit can be nearer.
  const float gx1 = gridX_ + static_cast<float>(cellsX_) * cellSize_;
  const float gz1 = gridZ_ + static_cast<float>(cellsZ_) * cellSize_;
  float t0 = 0, t1 = best;
  auto clip = [&t0, &t1](float o, float dir, float invDir, float lo, float hi) {
    if (dir == 0) {
      if (o < lo || o > hi) t1 = -1;
      return;
    }
    const float a = (lo - o) * invDir, b = (hi - o) * invDir;
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  };
  clip(origin.x, d.x, inv.x, gridX_, gx1);
  clip(origin.z, d.z, inv.z, gridZ_, gz1);
  if (!(t0 <= t1)) return Report(found, origin, d, best, bestNormal, hit);
  const float px = origin.x + d.x * t0, pz = origin.z + d.z * t0;
  int ix = CellIndex((px - gridX_) * inverseCell_, cellsX_);
  int iz = CellIndex((pz - gridZ_) * inverseCell_, cellsZ_);
  const int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0), stepZ = d.z > 0 ? 1 : (d.z < 0 ? -1 : 0);
  auto firstCrossing = [this](int i, int step, float o, float invDir, float base) {
    if (step == 0) return kFar;
    return (base + static_cast<float>(i + (step > 0 ? 1 : 0)) * cellSize_ - o) * invDir;
  };
  float nextX = firstCrossing(ix, stepX, origin.x, inv.x, gridX_);
  float nextZ = firstCrossing(iz, stepZ, origin.z, inv.z, gridZ_);
  const float deltaX = stepX ? cellSize_ * std::fabs(inv.x) : kFar;
  const float deltaZ = stepZ ? cellSize_ * std::fabs(inv.z) : kFar;
  for (;;) {
    const Cell& cell = cells_[CellSlot(ix, iz, cellsX_)];
    const BoxGroup* g = cell.groups.data();
    for (const BoxGroup* end = g + (cell.count + 3) / 4; g != end; ++g) testGroup(*g);
    // On across whichever grid line comes first, without a branch on which. A line with no
    // step along x (or z) has kFar there, beyond any t1: the walk ends.
    const bool alongX = nextX <= nextZ;
    const float cellEnter = alongX ? nextX : nextZ;
    nextX = alongX ? nextX + deltaX : nextX;
    nextZ = alongX ? nextZ : nextZ + deltaZ;
    ix += alongX ? stepX : 0;
    iz += alongX ? 0 : stepZ;
    // Unsigned: a step off either side of the grid ends the walk.
    if ((cellEnter > std::min(t1, best)) | (static_cast<unsigned>(ix) >= static_cast<unsigned>(cellsX_)) |
        (static_cast<unsigned>(iz) >= static_cast<unsigned>(cellsZ_)))
      break;
  }
  return Report(found, origin, d, best, bestNormal, hit);
}

bool Physics::Report(const Body* found, const Vec3& origin, const Vec3& d, float best, const Vec3& normal,
                     RaycastHit& hit) {
  if (!found) {
    Clear(hit);
    return false;
  }
  // Re-use the record's references when it already holds these (a shooter's usual case).
  if (hit.collider.Raw() != found->collider.Raw() || hit.collider.Life() != found->collider.Life())
    hit.collider = found->collider;
  if (hit.gameObject.Raw() != found->object.Raw() || hit.gameObject.Life() != found->object.Life())
    hit.gameObject = found->object;
  if (const GameObject* o = found->object.Get()) {
    // Copied only when it differs, which spares a string assignment on repeated hits of the same
    // object.
    if (hit.tag != o->Tag()) hit.tag = o->Tag();
  } else {
    hit.tag.clear();
  }
  hit.point = origin + d * best;
  hit.normal = normal;
  hit.distance = best;
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                              TriggerQuery triggers) {
  EnsureSynced();
  std::vector<const Body*> inside;
  const float r = std::fabs(radius);
  const bool hitTriggers =
      triggers == TriggerQuery::Collide || (triggers == TriggerQuery::UseGlobal && queriesHitTriggers);
  auto test = [&](const QueryBox& box) {
    if ((box.layerBit & layerMask) == 0 || (!hitTriggers && (box.slot & kTriggerBit))) return;
    if (box.lo.x > center.x + r || box.hi.x < center.x - r || box.lo.y > center.y + r || box.hi.y < center.y - r ||
        box.lo.z > center.z + r || box.hi.z < center.z - r)
      return;
    const Body& b = bodies_[box.slot & ~kTriggerBit];
    const Vec3 q = b.shape == ColliderShape::Sphere ? ClosestOnRound(b, center, false) : ClosestOnBox(b, center);
    // A centre inside a shape is its own closest point, at distance 0, so being fully enclosed
    // counts. Touching counts as well, unlike in the contact test between spheres.
    if ((q - center).SqrMagnitude() <= r * r) inside.push_back(&b);
  };
  // Goes through the plain lists, not the cells, so a body is met once and needs no check for
  // repeats. Flat shapes are not in these lists.
  for (const QueryBox& box : queryBoxes_) test(box);
  for (const QueryBox& box : wideBoxes_) test(box);
  // Order of registration, which does not depend on how boxes moved between the lists.
  std::sort(inside.begin(), inside.end(), [](const Body* x, const Body* y) { return x->id < y->id; });
  std::vector<Collider*> out;
  out.reserve(inside.size());
  for (const Body* b : inside)
    if (Collider* c = b->collider.Get()) out.push_back(c);
  return out;
}

}  // namespace zorv
