#include "platform/engine/transform.h"

#include "platform/engine/game_object.h"

namespace zorv {

namespace {
Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 Div(const Vec3& a, const Vec3& b) {
  auto d = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

Vec3 Transform::Position() const {
  const GameObject* p = owner_.Parent();
  return p ? p->transform().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  const GameObject* p = owner_.Parent();
  localPosition_ = p ? p->transform().InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
  const GameObject* p = owner_.Parent();
  return p ? p->transform().Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
  const GameObject* p = owner_.Parent();
  localRotation_ = (p ? p->transform().Rotation().Inverse() * world : world).Normalized();
}

Vec3 Transform::LossyScale() const {
  const GameObject* p = owner_.Parent();
  return p ? Mul(p->transform().LossyScale(), localScale_) : localScale_;
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  Vec3 dir = worldPoint - Position();
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Position() + Rotation() * Mul(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Div(Rotation().Inverse() * (world - Position()), LossyScale());
}

}  // namespace zorv
