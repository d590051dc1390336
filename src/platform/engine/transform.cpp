/*
 * Treats the local pose as the source and the world pose as a cache filled on demand. World
 * setters convert through the parent into local values, then Moved marks the cached poses from
 * here down stale. A world read on a stale transform refreshes its ancestors first, then combines
 * the parent's pose with its own.
 */
#include "platform/engine/transform.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace zorv {

namespace {
Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 Div(const Vec3& a, const Vec3& b) {
  // A zero scale axis yields 0 rather than infinity or NaN: 4 / 2 gives 2, 3 / 0 gives 0.
  auto d = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::MarkStale() noexcept {
  stale_ = true;
  if (childrenStale_) return;
  for (std::size_t i = 0; i < owner_.ChildCount(); ++i) owner_.Child(i)->transform().ParentMoved();
  childrenStale_ = true;
}

void Transform::List() {
  listedIn_ = *epoch_;
  listedAt_ = owner_.engine().ListMoved(owner_);
}

Transform::~Transform() {
  // Once the epoch has moved on, listedAt_ no longer refers to the current list, so it must not be
  // used.
  if (epoch_ && listedIn_ == *epoch_) owner_.engine().UnlistMoved(listedAt_);
}

void Transform::Recompute() const {
  // The same sums as working it out up the chain on every read, so the figures are the same.
  if (const GameObject* p = owner_.Parent()) {
    const Transform& t = p->transform();
    t.Refresh();
    // This child is about to be fresh, so the parent's next move must walk its children again;
    // left set, the flag would leave this pose outdated.
    t.childrenStale_ = false;
    worldPosition_ = t.worldPosition_ + t.worldRotation_ * Mul(t.worldScale_, localPosition_);
    worldRotation_ = t.worldRotation_ * localRotation_;
    worldScale_ = Mul(t.worldScale_, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  stale_ = false;
}

void Transform::SetPosition(const Vec3& world) {
  const GameObject* p = owner_.Parent();
  localPosition_ = p ? p->transform().InverseTransformPoint(world) : world;
  Moved();
}

void Transform::SetRotation(const Quat& world) {
  const GameObject* p = owner_.Parent();
  localRotation_ = (p ? p->transform().Rotation().Inverse() * world : world).Normalized();
  Moved();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  Vec3 dir = worldPoint - Position();
  // Within about 1e-6 units there is no usable direction, so the rotation and version stay
  // unchanged.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, up));
}

void Transform::LookAt(const Vec3& worldPoint, KeptLook& kept) {
  const Vec3 dir = worldPoint - Position();
  const GameObject* p = owner_.Parent();
  const Quat parentRotation = p ? p->transform().Rotation() : Quat::Identity();
  // The turn depends on nothing else, so equal inputs would set the rotation it already has.
  if (kept.valid && kept.hasParent == (p != nullptr) && SameBits(dir, kept.direction) &&
      SameBits(parentRotation, kept.parentRotation) && SameBits(localRotation_, kept.result))
    return;
  LookAt(worldPoint);
  kept = {dir, parentRotation, localRotation_, p != nullptr, true};
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Position() + Rotation() * Mul(LossyScale(), local); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  // Undoes TransformPoint in reverse order: translation, rotation, then scale.
  return Div(Rotation().Inverse() * (world - Position()), LossyScale());
}

}  // namespace zorv
