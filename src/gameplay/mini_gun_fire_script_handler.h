#pragma once
// The minigun: fires by itself at an enemy on its line of fire (gun to its first child) and on
// the fire button, hurting the enemy once per rendered frame of a running burst.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/audio.h"
#include "platform/world/effects.h"
#include "platform/world/physics.h"

namespace zorv {

class MiniGun_FireScript_Handler : public Component {
 public:
  RaycastHit hit;
  Handle<GameObject> bulletTracer;
  bool stopping = false;
  bool firing = false;
  AudioClipRef miniGunFiring;
  Handle<ParticleSystem> pst;
  bool gunStartFiring = false;

  // The fire button's press ("Down") and release ("Up").
  void fireButton_State(const std::string& temp);

 private:
  void OnStart() override;
  void OnLateUpdate() override;
  void FireAt(GameObject& enemy);
};

}  // namespace zorv
