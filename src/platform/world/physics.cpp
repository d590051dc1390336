#include "platform/world/physics.h"

#include <algorithm>
#include <string>

#include "platform/world/physics_internal.h"

namespace zorv {

// ---- service --------------------------------------------------------------------------------

Physics& Physics::Of(Engine& engine) {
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

}  // namespace zorv
