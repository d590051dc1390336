/*
 * Swaps control between a character and a car by switching objects on and off. The driver handle
 * is the state: Enter sets it, Exit clears it, and both check everything before changing anything,
 * so a refusal leaves all as it was.
 */
#include "platform/kits/vehicle_enter_exit.h"

#include "platform/kits/vehicle_controller.h"

namespace zorv {

void VehicleEnterExit::OnCreate() {
  if (!vehicle)
    if (auto* own = GetComponent<VehicleController>()) vehicle = own->HandleAs<VehicleController>();
}

VehicleController* VehicleEnterExit::Vehicle() const noexcept { return vehicle.Get(); }

bool VehicleEnterExit::CanEnterOrExit() const noexcept {
  const VehicleController* car = Vehicle();
  return car && car->CanEnterOrExit();
}

bool VehicleEnterExit::Enter() {
  VehicleController* car = Vehicle();
  GameObject* character = player.Get();
  if (IsDriving() || !car || !character || !car->CanEnterOrExit()) return false;
  character->SetActive(false);
  if (GameObject* cam = playerCamera.Get()) cam->SetActive(false);
  if (GameObject* cam = car->vehicleCamera.Get()) cam->SetActive(true);
  car->controllable = true;
  driver_ = character->GetHandle();
  return true;
}

bool VehicleEnterExit::Exit() {
  VehicleController* car = Vehicle();
  if (!IsDriving() || !car || !car->CanEnterOrExit()) return false;
  // Inputs persist in the car until replaced, so a held throttle would act again for the next
  // driver.
  car->SetInput(0, 0, 0);
  car->controllable = false;
  // Fetched before the reset, which empties the handle; if the character is gone, the exit still
  // completes.
  GameObject* character = driver_.Get();
  driver_.Reset();
  if (GameObject* cam = car->vehicleCamera.Get()) cam->SetActive(false);
  if (GameObject* cam = playerCamera.Get()) cam->SetActive(true);
  if (character) {
    const Transform& ct = car->transform();
    character->transform().SetPosition(ct.TransformPoint(exitOffset));
    // Only the car's heading is taken over, so the character stands upright even when the car is
    // tilted.
    character->transform().SetRotation(Quat::Euler(0, ct.EulerAngles().y, 0));
    character->SetActive(true);
  }
  return true;
}

}  // namespace zorv
