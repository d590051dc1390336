#include <algorithm>
#include <cmath>

#include "platform/world/physics.h"
#include "platform/world/physics_internal.h"

namespace zorv {

// ---- step -----------------------------------------------------------------------------------

bool Physics::Meets(const Body& a, const Body& b) const {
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
      for (int x = r.ax; x <= r.bx; ++x) pairEntries_[pairCellFill_[CellSlot(x, z, cellsX)]++] = pairGrid_[i];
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
  if (GameObject* b = p.b.Get()) engine_.DeliverContact(*b, event, Contact{p.a, p.point.x, p.point.y, p.point.z});
}

}  // namespace zorv
