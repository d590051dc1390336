#pragma once
// Creates the environment and the chosen level of the gameplay scene.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class LevelLoader : public Component {
 public:
  // Scene references the loader itself does not use.
  Handle<GameObject> HouseObj;
  Handle<GameObject> School01;

  // "Mode01/level0" + (index + 1): index 9 is "Mode01/level010".
  [[nodiscard]] static std::string LevelResource(int mode, int selectedLevel);

 private:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace zorv
