/*
 * Hands a pedal lift to the car as zero input.
 */
#include "gameplay/pedal_release.h"

namespace zorv {

void PedalRelease::OnLateUpdate() {
  if (!letGo_) return;
  letGo_ = false;
  if (vehicle) vehicle->SetInput(0, 0);
}

}  // namespace zorv
