#pragma once
// Collision shapes. An enabled collider on an active object takes part in the physics steps
// and line tests of its engine (see physics.h); 3D shapes meet only 3D shapes and 2D shapes
// (in the x-y plane) only 2D shapes. Shape fields may change at any time: each physics
// step reads them anew.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

enum class ColliderShape : std::uint8_t { Sphere, Box, Circle2D, Box2D };

class Collider : public Component {
 public:
  bool isTrigger = false;  // overlaps report trigger contacts instead of collisions
  int layer = 0;           // 0..31; see Physics::IgnoreLayerCollision and the query layer masks

  [[nodiscard]] ColliderShape Shape() const noexcept { return shape_; }
  [[nodiscard]] bool Is2D() const noexcept {
    return shape_ == ColliderShape::Circle2D || shape_ == ColliderShape::Box2D;
  }

 protected:
  explicit Collider(ColliderShape shape) noexcept : shape_(shape) {}

 private:
  friend class Physics;
  void OnEnable() override;
  void OnDisable() override;

  ColliderShape shape_;
  std::uint32_t slot_ = kNoSlot;  // index in the physics body table while enabled
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
};

// Centre in the object's local frame; the radius grows with the largest axis of the scale.
class SphereCollider final : public Collider {
 public:
  SphereCollider() noexcept : Collider(ColliderShape::Sphere) {}
  Vec3 center;
  float radius = 0.5f;
};

// An oriented box: it turns and scales with its object.
class BoxCollider final : public Collider {
 public:
  BoxCollider() noexcept : Collider(ColliderShape::Box) {}
  Vec3 center;
  Vec3 size = Vec3::One();
};

class CircleCollider2D final : public Collider {
 public:
  CircleCollider2D() noexcept : Collider(ColliderShape::Circle2D) {}
  Vec2 offset;
  float radius = 0.5f;
};

// Turns with its object's rotation about z.
class BoxCollider2D final : public Collider {
 public:
  BoxCollider2D() noexcept : Collider(ColliderShape::Box2D) {}
  Vec2 offset;
  Vec2 size{1, 1};
};

}  // namespace zorv
