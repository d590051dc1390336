#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/world/physics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/world/physics_internal.h"

namespace zorv {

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
  for (const QueryBox& q : looseBoxes_) {
    if ((q.layerBit & layerMask) != 0 && (q.slot & skipTriggers) == 0) exact(q.slot);
  }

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
    if ((q - center).SqrMagnitude() <= r * r) inside.push_back(&b);
  };
  for (const QueryBox& box : queryBoxes_) test(box);
  for (const QueryBox& box : wideBoxes_) test(box);
  std::sort(inside.begin(), inside.end(), [](const Body* x, const Body* y) { return x->id < y->id; });
  std::vector<Collider*> out;
  out.reserve(inside.size());
  for (const Body* b : inside)
    if (Collider* c = b->collider.Get()) out.push_back(c);
  return out;
}

}  // namespace zorv
