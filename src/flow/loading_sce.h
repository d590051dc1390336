#pragma once
// Loading screen of the alternative menu.
#include "platform/engine/component.h"

namespace zorv {

class LoadingSce : public Component {
 public:
  static bool menuOrGamePlay;  // true: "MainMenu", false: "GamePlay 3-New"
  float LoadingScreenTime = 3.0f;

 private:
  void OnStart() override;
  Sequence WaitAndLoad();
};

}  // namespace zorv
