/*
 * Keeps the last inputs and, each frame, turns them into a speed, then a turn, then a move along
 * the new forward axis.
 */
#include "platform/kits/vehicle_controller.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace zorv {

void VehicleController::SetInput(float accelerate, float brake, float steer) {
  accelerate_ = std::clamp(accelerate, 0.0f, 1.0f);
  brake_ = std::clamp(brake, 0.0f, 1.0f);
  steer_ = std::clamp(steer, -1.0f, 1.0f);
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow.
void VehicleController::SetSpeed(float kmh) { speed_ = std::clamp(kmh, 0.0f, std::max(maxSpeed, 0.0f)); }

void VehicleController::OnUpdate() {
  const float dt = static_cast<float>(engine().clock().DeltaTime());
  if (!(dt > 0)) return;
  const float accelerate = controllable ? accelerate_ : 0.0f;
  const float brake = controllable ? brake_ : 0.0f;
  float change = accelerate * acceleration - brake * brakeDeceleration;
  if (accelerate == 0 && brake == 0) change = -rollingDeceleration;
  SetSpeed(speed_ + change * dt);
  // A standing car neither moves nor steers.
  if (speed_ <= 0) return;
  Transform& t = transform();
  if (controllable && steer_ != 0) t.Rotate({0, steer_ * steerSpeed * dt, 0});
  // Dividing by 3.6 turns km/h into units per second: 36 km/h is 10, or 1 unit in 0.1 s.
  t.Translate(t.Forward() * (speed_ / 3.6f * dt));
}

}  // namespace zorv
