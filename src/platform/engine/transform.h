#pragma once
// Position, rotation and scale of an object relative to its parent. The world pose is kept
// once worked out and worked out again only after this transform or one above it moved.
#include <cstdint>

#include "platform/engine/math.h"

namespace zorv {

class GameObject;

// What a LookAt repeated every frame keeps, to see that it would set the same rotation again.
struct KeptLook {
  Vec3 direction;
  Quat parentRotation;
  Quat result;  // the local rotation it set
  bool hasParent = false;
  bool valid = false;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  [[nodiscard]] const Vec3& LocalPosition() const noexcept { return localPosition_; }
  void SetLocalPosition(const Vec3& p) noexcept {
    localPosition_ = p;
    Moved();
  }
  [[nodiscard]] const Quat& LocalRotation() const noexcept { return localRotation_; }
  void SetLocalRotation(const Quat& q) noexcept {
    localRotation_ = q.Normalized();
    Moved();
  }
  [[nodiscard]] const Vec3& LocalScale() const noexcept { return localScale_; }
  void SetLocalScale(const Vec3& s) noexcept {
    localScale_ = s;
    Moved();
  }
  [[nodiscard]] Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vec3& e) {
    localRotation_ = Quat::Euler(e);
    Moved();
  }

  // World space.
  [[nodiscard]] Vec3 Position() const {
    Refresh();
    return worldPosition_;
  }
  void SetPosition(const Vec3& world);
  [[nodiscard]] Quat Rotation() const {
    Refresh();
    return worldRotation_;
  }
  void SetRotation(const Quat& world);
  [[nodiscard]] Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }
  [[nodiscard]] Vec3 LossyScale() const {
    Refresh();
    return worldScale_;
  }

  [[nodiscard]] Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  [[nodiscard]] Vec3 Right() const { return Rotation() * Vec3::Right(); }
  [[nodiscard]] Vec3 Up() const { return Rotation() * Vec3::Up(); }

  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  // Local-axis rotation by Euler degrees.
  void Rotate(const Vec3& euler) { SetLocalRotation(localRotation_ * Quat::Euler(euler)); }
  void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3::Up());
  // The same turn as LookAt(worldPoint), skipped when nothing it depends on has changed
  // since it last ran with `kept` (same direction, same parent turn, rotation untouched).
  void LookAt(const Vec3& worldPoint, KeptLook& kept);
  [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;

  [[nodiscard]] GameObject& gameObject() const noexcept { return owner_; }
  // Changes whenever the local pose is set (to any value) or the object moves to another
  // parent, so equal counts mean the same local pose under the same parent.
  [[nodiscard]] std::uint32_t Version() const noexcept { return version_; }

  // Moves of a watched transform are listed with its engine (Engine::TakeMoved), once until
  // the list is taken: the physics watches its colliders' objects and those above. The tag is
  // the watcher's own note on the transform (the physics: which body it carries).
  void Watch(std::uint8_t bits, const std::uint64_t* epoch) noexcept {
    watched_ |= bits;
    epoch_ = epoch;
  }
  [[nodiscard]] std::uint8_t Watched() const noexcept { return watched_; }
  [[nodiscard]] std::uint32_t WatchTag() const noexcept { return watchTag_; }
  void SetWatchTag(std::uint32_t tag) noexcept { watchTag_ = tag; }
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

 private:
  friend class GameObject;
  // A stale transform has only stale ones below it, so marking stops where it finds one.
  void Moved() noexcept {
    ++version_;
    if (epoch_ && listedIn_ != *epoch_) List();
    if (!stale_) MarkStale();
  }
  void List();
  void ParentMoved() noexcept {
    if (!stale_) MarkStale();
  }
  void MarkStale() noexcept;
  void Refresh() const {
    if (stale_) Recompute();
  }
  void Recompute() const;

  GameObject& owner_;
  // Every child is stale: marking has nothing to do below (most moving objects' children are
  // never read between two moves, and touching them is most of a move's cost).
  mutable bool childrenStale_ = true;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();
  std::uint32_t version_ = 0;
  mutable bool stale_ = true;
  std::uint8_t watched_ = 0;
  // Listed while listedIn_ is the engine's list's epoch (taking the list starts a new one),
  // at listedAt_ in it.
  const std::uint64_t* epoch_ = nullptr;
  std::uint64_t listedIn_ = 0;
  std::uint32_t listedAt_ = 0;
  std::uint32_t watchTag_ = 0;
};

}  // namespace zorv
