#pragma once
// The menu's showcase camera: follows one target from behind and above, moving on to the next
// target every `targetSwitchTime` seconds.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class SmoothFollowMainMenu : public Component {
 public:
  std::vector<Handle<GameObject>> target;  // at least one
  float distance = 20;
  float height = 12;
  float heightDamping = 2;
  float rotationDamping = 3;
  float targetSwitchTime = 5;
  float switchTime = 0;
  int targetIndex = 0;
  Handle<GameObject> extraTarget;
  float localHeight = 0;
  int lerpSpeed = 8;
  int minFactor = 10;
  float Speed = 5;

  // Puts the extra target in place of target 0.
  void switchTarget();

 private:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
};

}  // namespace zorv
