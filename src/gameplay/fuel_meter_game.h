#pragma once
// Fuel-gauge mini-game: while filling, the needle climbs five degrees a frame until the
// tank is full, then the win dialog shows.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class FuelMeterGame : public Component {
 public:
  Handle<GameObject> NeedlePiviot;  // pivot of the needle
  Handle<GameObject> WinDialogue;
  int FuelValue = 0;  // in steps of 5
  bool StartFilling = false;

  void StartFillingStatus(bool status);

 private:
  void OnUpdate() override;
};

}  // namespace zorv
