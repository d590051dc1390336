#pragma once
// Stand-in for the vehicle kit's car controller. While someone drives it (`controllable`),
// the accelerate and brake inputs change its speed; otherwise, or with neither pressed, it
// rolls to a stop. Each frame it moves along its forward axis by its speed and turns by the
// steer input. Speeds are in km/h.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class VehicleController final : public Component {
 public:
  float maxSpeed = 120.0f;            // km/h
  float acceleration = 30.0f;         // km/h gained per second at full throttle
  float brakeDeceleration = 60.0f;    // km/h lost per second at full brake
  float rollingDeceleration = 10.0f;  // km/h lost per second with no input
  float steerSpeed = 60.0f;           // degrees per second at full steer while moving
  float enterExitSpeedLimit = 5.0f;   // km/h; at or below it the driver may get in or out
  bool controllable = false;          // someone drives; inputs count only then
  Handle<GameObject> vehicleCamera;   // the car's own camera object

  // accelerate and brake 0..1, steer -1 (left) .. 1 (right).
  void SetInput(float accelerate, float brake, float steer = 0);
  [[nodiscard]] float CurrentSpeed() const noexcept { return speed_; }
  // Sets the speed at once, clamped to 0..maxSpeed (scripted cars, tests).
  void SetSpeed(float kmh);
  [[nodiscard]] bool CanEnterOrExit() const noexcept { return speed_ <= enterExitSpeedLimit; }

 private:
  void OnUpdate() override;

  float accelerate_ = 0, brake_ = 0, steer_ = 0;
  float speed_ = 0;
};

}  // namespace zorv
