#pragma once
// Loops the menu hero's "RobotIntocar" clip: forward, then backwards from the end, 3 s each.
#include "platform/engine/component.h"
#include "platform/world/animation.h"

namespace zorv {

class MainMenuAnimation : public Component {
 public:
  Handle<Animation> Anim;  // taken from its own object when started

 private:
  void OnStart() override;
  Sequence Loop();
};

}  // namespace zorv
