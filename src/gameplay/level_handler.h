#pragma once
// The level's toolbox, called from the level data: delayed showing and hiding of objects,
// camera and HUD toggles, moving the player, the follow camera's angle, the car camera, and
// the one way a level is won.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/kits/follow_camera.h"

namespace zorv {

class GamePlayHud;

class LevelHandler : public Component {
 public:
  static constexpr double kFollowCameraDelay = 0.5;

  Handle<GameObject> ControllerPlayerObj;
  Handle<GameObject> gamePlayHUD;  // found when created: the object of the scene's HUD
  Handle<GameObject> ReferenceCamera;
  Handle<FollowCamera> followCamera;
  float timeToActivate = 2.0f;
  float TimeToDeactivate = 2.0f;

  void SetActivationTime(float time);
  void SetDeactivationTime(float time);
  void ObjectToEnableAfterTime(const Handle<GameObject>& obj);
  void ObjectToDeactiveAfterTime(const Handle<GameObject>& obj);
  void HideShowReferenceCamera(bool state);
  void HideShowGamePlayHUD(bool state);
  void LevelComplete();
  void ClickSound();
  void PlayMuteBGMusic(bool state);
  void ChangeTransformOfPlayer(const Handle<GameObject>& newPos);
  void ChangeFollowCameraXvalue(float value);
  void DisableCarCamera();

 private:
  void OnCreate() override;
  Sequence SetActiveAfter(Handle<GameObject> obj, double delay, bool active);
  Sequence SetFollowCameraAngleAfter(float value);
  [[nodiscard]] GamePlayHud* Hud() const;
};

}  // namespace zorv
