#include "gameplay/fuel_meter_game.h"

namespace zorv {
namespace {

constexpr int kFullTank = 230;
constexpr int kFuelStep = 5;
constexpr float kNeedleStep = 5.0f;  // degrees per frame

}  // namespace

void FuelMeterGame::StartFillingStatus(bool status) { StartFilling = status; }

// Counts frames, not time: the gauge fills at the frame rate.
void FuelMeterGame::OnUpdate() {
  if (!StartFilling) return;
  if (FuelValue > kFullTank) {
    if (WinDialogue) WinDialogue->SetActive(true);
    return;
  }
  FuelValue += kFuelStep;
  if (NeedlePiviot) NeedlePiviot->transform().Rotate({0, 0, kNeedleStep});
}

}  // namespace zorv
