/*
 * Shows the driving buttons on entry and hides them on exit, while the update sets the exit button
 * from the car's speed. The update does nothing until inVehicle is set, which GetInsideCar does.
 */
#include "gameplay/car_exit_helper.h"

#include "platform/engine/engine.h"
#include "platform/kits/vehicle_controller.h"

namespace zorv {

void CarExitHelper::HideShowCarMobileButtons(bool State) {
  if (CarMobileButtons) CarMobileButtons->SetActive(State);
}

void CarExitHelper::GetInsideCar() {
  HideShowCarMobileButtons(true);
  // If none is found, the earlier handle stays in place.
  if (VehicleEnterExit* doors = engine().FindObjectOfType<VehicleEnterExit>()) {
    inVehicle = doors->HandleAs<VehicleEnterExit>();
  }
}

// The car stays known: the button keeps following its speed.
void CarExitHelper::GetOutOfCar() { HideShowCarMobileButtons(false); }

void CarExitHelper::OnUpdate() {
  if (!inVehicle || !CarExitButton) return;
  const VehicleController* car = inVehicle->Vehicle();
  if (!car) return;
  // A speed exactly at the limit still shows the button.
  CarExitButton->SetActive(car->CurrentSpeed() <= car->enterExitSpeedLimit);
}

}  // namespace zorv
