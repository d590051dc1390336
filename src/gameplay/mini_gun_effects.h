#pragma once
// Spent shells out of the minigun's port and sparks where its bullets land, while it fires.
#include <string>

#include "gameplay/mini_gun_fire_script_handler.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class MiniGunEffects final : public Component {
 public:
  Handle<MiniGun_FireScript_Handler> gun;
  Handle<GameObject> shellPort;  // its forward is the way shells fly
  std::string shell;             // resource of a spent shell
  std::string sparks;            // resource of the sparks at a hit
  float shellInterval = 0.15f;   // seconds
  float sparkInterval = 0.3f;    // seconds

 private:
  void OnUpdate() override;
  void EjectShell(GameObject& port);

  float shellTimer_ = 0;
  float sparkTimer_ = 0;
};

}  // namespace zorv
