#pragma once
// Stand-in for the vehicle kit's enter/exit component. Getting in hides the player character
// and its camera and shows the car's camera; getting out puts the character beside the car
// and swaps back. Both are refused while the car is faster than its enter/exit speed limit.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace zorv {

class VehicleController;

class VehicleEnterExit final : public Component {
 public:
  Handle<VehicleController> vehicle;  // the car; its own object's when empty at creation
  Handle<GameObject> player;          // the character that gets in
  Handle<GameObject> playerCamera;    // the character's camera, hidden while driving (optional)
  Vec3 exitOffset{-2, 0, 0};          // where the character steps out, in the car's frame

  // True when the character got in; false when already driving, without a car or a
  // character, or while the car is too fast.
  bool Enter();
  // True when the driver got out; false when nobody drives or the car is too fast.
  bool Exit();
  [[nodiscard]] bool IsDriving() const noexcept { return static_cast<bool>(driver_); }
  // Who sits in the car now, or nullptr. For use at once.
  [[nodiscard]] GameObject* Driver() const noexcept { return driver_.Get(); }
  [[nodiscard]] VehicleController* Vehicle() const noexcept;
  // The car's speed allows getting in or out.
  [[nodiscard]] bool CanEnterOrExit() const noexcept;

 private:
  void OnCreate() override;
  Handle<GameObject> driver_;
};

}  // namespace zorv
