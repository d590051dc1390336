#pragma once
// Stand-in for the kit's third-person character controller. Each frame it walks its object
// over the ground plane (x-z; its height is kept) at `walkSpeed` x frame time, either along
// the move input or towards a target point, on which it lands exactly. It turns to face where
// it walks. Input comes from the game or an autoplay driver.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace zorv {

class FollowCamera;

class ThirdPersonController final : public Component {
 public:
  float walkSpeed = 2.0f;    // units per second at full input
  float turnSpeed = 720.0f;  // degrees per second; 0 turns at once
  // When set, the move input is read relative to this camera's horizontal look angle
  // (input z = away from the camera), as a player's stick is.
  Handle<FollowCamera> followCamera;

  // A direction on the ground plane; its length (up to 1) scales the speed. Ends MoveTowards.
  void SetMoveInput(float x, float z);
  // Walks to the point's x and z and stops exactly there. Ends the move input.
  void MoveTowards(const Vec3& point);
  void Stop();
  [[nodiscard]] bool IsMoving() const noexcept { return velocity_.SqrMagnitude() > 0; }
  [[nodiscard]] bool HasTarget() const noexcept { return hasTarget_; }
  // Movement of the last frame, in units per second.
  [[nodiscard]] const Vec3& Velocity() const noexcept { return velocity_; }

 private:
  void OnUpdate() override;
  void OnDisable() override;

  float inputX_ = 0, inputZ_ = 0;
  Vec3 target_;
  bool hasTarget_ = false;
  Vec3 velocity_;
};

}  // namespace zorv
