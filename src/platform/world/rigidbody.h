#pragma once
// A body moved by the physics steps: velocity is integrated once per step (after the
// fixed-step hooks) unless the body is kinematic. There is no collision response; contacts
// are reported, bodies pass through each other.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

enum class ForceMode : std::uint8_t {
  Force,           // mass-dependent, spread over one step
  Acceleration,    // mass-independent, spread over one step
  Impulse,         // mass-dependent, at once
  VelocityChange,  // mass-independent, at once
};

class Rigidbody final : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;  // linear damping per second
  bool useGravity = true;
  bool isKinematic = false;  // not moved by velocity, forces or gravity; forces asked meanwhile are dropped
  Vec3 velocity;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

 private:
  friend class Physics;
  void OnEnable() override;
  void OnDisable() override;
  // Called by the physics step.
  void Integrate(const Vec3& gravity, float dt);

  Vec3 pendingAcceleration_;
  std::uint32_t slot_ = kNoSlot;
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
};

}  // namespace zorv
