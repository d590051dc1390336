#pragma once
// Position, rotation and scale of an object relative to its parent.
#include "platform/world/math.h"

namespace zorv {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  [[nodiscard]] const Vec3& LocalPosition() const noexcept { return localPosition_; }
  void SetLocalPosition(const Vec3& p) noexcept { localPosition_ = p; }
  [[nodiscard]] const Quat& LocalRotation() const noexcept { return localRotation_; }
  void SetLocalRotation(const Quat& q) noexcept { localRotation_ = q.Normalized(); }
  [[nodiscard]] const Vec3& LocalScale() const noexcept { return localScale_; }
  void SetLocalScale(const Vec3& s) noexcept { localScale_ = s; }
  [[nodiscard]] Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vec3& e) { localRotation_ = Quat::Euler(e); }

  // World space.
  [[nodiscard]] Vec3 Position() const;
  void SetPosition(const Vec3& world);
  [[nodiscard]] Quat Rotation() const;
  void SetRotation(const Quat& world);
  [[nodiscard]] Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }
  [[nodiscard]] Vec3 LossyScale() const;

  [[nodiscard]] Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  [[nodiscard]] Vec3 Right() const { return Rotation() * Vec3::Right(); }
  [[nodiscard]] Vec3 Up() const { return Rotation() * Vec3::Up(); }

  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  // Local-axis rotation by Euler degrees.
  void Rotate(const Vec3& euler) { SetLocalRotation(localRotation_ * Quat::Euler(euler)); }
  void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3::Up());
  [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;

  [[nodiscard]] GameObject& gameObject() const noexcept { return owner_; }

 private:
  GameObject& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
};

}  // namespace zorv
