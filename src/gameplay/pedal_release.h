#pragma once
// The kit's car keeps the last pedal input it was given; lifting the finger off a pedal must
// let go of the car too. The release's own click comes after the lift and gives one more
// frame of its input, which is let go late in that frame.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/world/pointer.h"

namespace zorv {

class PedalRelease final : public Component, public PointerHandler {
 public:
  Handle<VehicleController> vehicle;

  void OnPointerDown() override { letGo_ = false; }
  void OnPointerUp() override { letGo_ = true; }

 private:
  void OnLateUpdate() override;

  bool letGo_ = false;
};

}  // namespace zorv
