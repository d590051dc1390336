#include <algorithm>
#include <cmath>

#include "platform/world/physics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/world/physics_internal.h"

namespace zorv {

void Physics::RefreshQueryBoxes() {
  queryShapesDirty_ = false;
  const float gx1 = gridX_ + static_cast<float>(cellsX_) * cellSize_;
  const float gz1 = gridZ_ + static_cast<float>(cellsZ_) * cellSize_;
  enum class Seen { Gone, Same, Moved };
  auto refresh = [this](QueryBox& q) {
    const std::uint32_t slot = q.slot & ~kTriggerBit;
    const Body& b = bodies_[slot];
    if (!b.live) return Seen::Gone;
    const std::uint32_t tagged = slot | (b.trigger ? kTriggerBit : 0u);
    if (SameBits(q.lo, b.lo) && SameBits(q.hi, b.hi) && q.layerBit == b.layerBit && q.slot == tagged) return Seen::Same;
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
    if (now == cellRanges_[i]) {
      Refile(box, now);
      continue;
    }
    Unfile(box, cellRanges_[i]);
    File(box, now);
    cellRanges_[i] = now;
  }
}

Physics::CellRange Physics::CellsOf(const QueryBox& q) const {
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
template <class G, class Q>
void SetLane(G& g, std::uint32_t lane, const Q& q) {
  g.lo[0][lane] = q.lo.x, g.lo[1][lane] = q.lo.y, g.lo[2][lane] = q.lo.z;
  g.hi[0][lane] = q.hi.x, g.hi[1][lane] = q.hi.y, g.hi[2][lane] = q.hi.z;
  g.layerBit[lane] = q.layerBit;
  g.slot[lane] = q.slot;
}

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

}  // namespace zorv
