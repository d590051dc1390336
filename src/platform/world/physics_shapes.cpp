/*
 * Turns colliders into world-space bodies (centre, axes, half sizes, bounds) and keeps them
 * current for stepping and queries. Shape does the work for one body and skips it when the
 * collider's fields and the transforms up its parent chain match what Remember stored.
 * RefreshShapes walks all bodies, while ReshapeMoved follows only the engine's moved list and the
 * slots in fresh_. Resync picks between the two on the first query of a frame, then brings the
 * query boxes up to date if a dirty flag asks for it.
 */
#include <algorithm>

#include "platform/world/physics.h"
#include "platform/world/physics_internal.h"

namespace zorv {

// ---- world shapes ---------------------------------------------------------------------------

namespace {
// The fields a collider's shape is made from, as plain numbers.
void ShapeFields(const Collider& c, float (&out)[6]) {
  // Shapes with fewer than six numbers leave the rest at zero, so two snapshots can be compared
  // whole.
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

// Walks from the object to its root, comparing each object and transform version with the stored
// chain. A new parent shows as a different object, and a shortened chain fails the final count:
// with three stored and two left, depth ends at 2.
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

// A chain of exactly kSeenDepth objects still fits. Depth 0 marks the body as having nothing
// stored, which makes Shape skip the comparison.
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

bool Physics::Shape(Body& b) {
  const Collider* c = b.collider.Get();
  if (!c) return false;
  // Trigger and layer are read before the early return because they are not among the remembered
  // fields; a layer change on a collider that stands still would otherwise be missed.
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
  const Vec3 s = Abs(pose.scale);
  const Axes axes(pose.rotation);
  auto place = [&pose, &axes](const Vec3& local) { return pose.position + axes * Mul(pose.scale, local); };
  switch (b.shape) {
    case ColliderShape::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(*c);
      b.center = place(sc.center);
      // A sphere stays round under uneven scale by taking the largest factor: radius 0.5 with
      // scale (1, -3, 2) gives 1.5.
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
      // Half extents of the upright box around the turned one: half sizes (2, 1, 1) turned 45
      // degrees about z give about (2.12, 2.12, 1).
      const Vec3 e = Abs(b.axis[0]) * b.half.x + Abs(b.axis[1]) * b.half.y + Abs(b.axis[2]) * b.half.z;
      b.lo = b.center - e;
      b.hi = b.center + e;
      break;
    }
    case ColliderShape::Circle2D: {
      const auto& cc = static_cast<const CircleCollider2D&>(*c);
      b.center = place({cc.offset.x, cc.offset.y, 0});
      b.radius = std::fabs(cc.radius) * std::max(s.x, s.y);
      // Flat shapes get zero z bounds whatever depth they sit at; the step sweeps them with z
      // ignored.
      b.lo = {b.center.x - b.radius, b.center.y - b.radius, 0};
      b.hi = {b.center.x + b.radius, b.center.y + b.radius, 0};
      break;
    }
    case ColliderShape::Box2D: {
      const auto& bc = static_cast<const BoxCollider2D&>(*c);
      b.center = place({bc.offset.x, bc.offset.y, 0});
      // The x axis is pressed into the xy plane. If it points straight along z nothing is left of
      // it, so world right stands in and the axes stay usable.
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

// The slot is only queued here. Simulate resets and frees it after merging pairs, so the body's
// old contacts can still end as exits.
void Physics::Retire(std::uint32_t slot) {
  bodies_[slot].live = false;
  removed_.push_back(slot);
  --liveCount_;
  queryStructureDirty_ = true;
}

// Inline, the rare removal kept out of line: the walk over every body pays no call per body.
inline void Physics::Reshape(std::uint32_t slot) {
  // Gone without being disabled: treat as removed.
  if (Body& b = bodies_[slot]; b.live && !Shape(b)) Retire(slot);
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
    // Copied after Reshape, which may have just retired the body; SortByX drops slots by this
    // flag.
    kept.live = b.live;
  }
  fresh_.clear();
}

// Callers have just reshaped every body, so the list is taken and discarded.
void Physics::DropMoved() {
  engine_.TakeMoved(moved_);
  moved_.clear();
}

// ReshapeBelow descends only into watched children, so ancestors need this mark for their own
// moves to reach the body. The climb stops at the first one already marked.
void Physics::WatchAbove(const GameObject& o) {
  for (const GameObject* p = o.Parent(); p && (p->transform().Watched() & kWatchBelow) == 0; p = p->Parent())
    const_cast<GameObject*>(p)->transform().Watch(kWatchBelow, engine_.MovedEpoch());
}

void Physics::ReshapeBelow(const GameObject& o) {
  const Transform& t = o.transform();
  const std::uint8_t watched = t.Watched();
  // A tag is the slot plus one, so tag 5 means bodies_[4]. Zero and kManyBodies name no single
  // slot and fall through to the component walk.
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
  // These slots are shaped even if their objects never moved; one already handled above usually
  // costs just the comparison.
  for (std::uint32_t slot : fresh_) Reshape(slot);
  fresh_.clear();
}

// Marks the frame as synced so that Resync does not repeat the walk; the query boxes wait until
// Resync next runs.
void Physics::SyncTransforms() {
  RefreshShapes();
  DropMoved();
  syncedFrame_ = engine_.clock().FrameCount();
  queryShapesDirty_ = true;
}

void Physics::Resync() {
  const std::uint64_t frame = engine_.clock().FrameCount();
  // Later calls in the same frame skip this block, so moves made after the first one are not
  // picked up here until the next frame.
  if (syncedFrame_ != frame) {
    // The first query of a frame: after this frame's step, only what moved since; else all.
    // When most bodies moved, the plain walk over all of them costs less than the list.
    if (steppedFrame_ == frame && 2 * engine_.MovedCount() < liveCount_) {
      // With 100 live bodies, 49 moved objects take this path and 50 take the full walk.
      ReshapeMoved();
    } else {
      RefreshShapes();
      DropMoved();
    }
    syncedFrame_ = frame;
    queryShapesDirty_ = true;
  }
  // Checked after the reshape above, since that may retire a body and set this flag.
  if (queryStructureDirty_) {
    RebuildQueryBoxes();
  } else if (queryShapesDirty_) {
    RefreshQueryBoxes();
  }
}

}  // namespace zorv
