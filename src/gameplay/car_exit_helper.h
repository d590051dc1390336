#pragma once
// Driving controls and the exit button of the player's car: the exit button shows only
// while the car is slow enough to get out.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/kits/vehicle_enter_exit.h"

namespace zorv {

class CarExitHelper : public Component {
 public:
  Handle<GameObject> CarMobileButtons;
  Handle<GameObject> CarExitButton;
  Handle<VehicleEnterExit> inVehicle;  // found by GetInsideCar

  void HideShowCarMobileButtons(bool State);
  void GetInsideCar();
  void GetOutOfCar();

 private:
  void OnUpdate() override;
};

}  // namespace zorv
