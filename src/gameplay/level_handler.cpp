#include "gameplay/level_handler.h"

#include "flow/game_play_hud.h"
#include "platform/engine/engine.h"
#include "platform/kits/vehicle_controller.h"

namespace zorv {

void LevelHandler::OnCreate() {
  // The level may wake before the HUD's own hooks have run, so "live" here means an enabled
  // HUD on an active object, not one whose enable hook has already been called.
  for (GamePlayHud* hud : engine().FindObjectsOfType<GamePlayHud>(true)) {
    if (hud->Enabled() && hud->gameObject().ActiveInHierarchy() && !hud->gameObject().DestroyRequested()) {
      gamePlayHUD = hud->gameObject().GetHandle();
      return;
    }
  }
}

void LevelHandler::SetActivationTime(float time) { timeToActivate = time; }
void LevelHandler::SetDeactivationTime(float time) { TimeToDeactivate = time; }

// The delay is taken now: a later SetActivationTime must not move a step already waiting.
void LevelHandler::ObjectToEnableAfterTime(const Handle<GameObject>& obj) {
  StartSequence(SetActiveAfter(obj, timeToActivate, true));
}

void LevelHandler::ObjectToDeactiveAfterTime(const Handle<GameObject>& obj) {
  StartSequence(SetActiveAfter(obj, TimeToDeactivate, false));
}

Sequence LevelHandler::SetActiveAfter(Handle<GameObject> obj, double delay, bool active) {
  co_await Wait(delay);
  if (obj) obj->SetActive(active);
}

void LevelHandler::HideShowReferenceCamera(bool state) {
  if (ReferenceCamera) ReferenceCamera->SetActive(state);
}

void LevelHandler::HideShowGamePlayHUD(bool state) {
  if (gamePlayHUD) gamePlayHUD->SetActive(state);
}

GamePlayHud* LevelHandler::Hud() const { return gamePlayHUD ? gamePlayHUD->GetComponent<GamePlayHud>() : nullptr; }

void LevelHandler::LevelComplete() {
  GamePlayHud* hud = Hud();
  // A hidden HUD cannot run its win sequence; asking anyway would only log a refusal.
  if (!hud || !hud->gameObject().ActiveInHierarchy()) return;
  hud->ShowLevelCompleteDialog();
}

void LevelHandler::ClickSound() {
  if (GamePlayHud* hud = Hud()) hud->PlayClickSound();
}

void LevelHandler::PlayMuteBGMusic(bool state) {
  if (GamePlayHud* hud = Hud()) hud->EnableDisableBGMusic(state);
}

void LevelHandler::ChangeTransformOfPlayer(const Handle<GameObject>& newPos) {
  if (!ControllerPlayerObj || !newPos) return;
  const Vec3 position = newPos->transform().Position();
  const Quat rotation = newPos->transform().Rotation();
  Transform& player = ControllerPlayerObj->transform();
  player.SetPosition(position);
  player.SetRotation(rotation);
}

void LevelHandler::ChangeFollowCameraXvalue(float value) { StartSequence(SetFollowCameraAngleAfter(value)); }

Sequence LevelHandler::SetFollowCameraAngleAfter(float value) {
  co_await Wait(kFollowCameraDelay);
  if (followCamera) followCamera->horizontalAngle = value;
}

void LevelHandler::DisableCarCamera() {
  auto* car = engine().FindObjectOfType<VehicleController>();
  if (car && car->vehicleCamera) car->vehicleCamera->SetActive(false);
}

}  // namespace zorv
