#pragma once
// The rocket launcher button: the launch sound at once, the rocket half a second later.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/audio.h"

namespace zorv {

class LauncherMechanics_Handler : public Component {
 public:
  Handle<GameObject> rocketSpawn_Point;
  std::string rocket;  // resource path of the rocket template
  Handle<AudioSource> fireRocket;

  void rocketLauncher_Clicked();

 private:
  void OnDisable() override;
  Sequence SpawnRocketAfter(double delay);
  void SpawnRocket();
};

}  // namespace zorv
