#pragma once
// First-play car hint: when the player's car drives in, the car is held still and the
// transform button starts to pulse. Hidden once the tutorial is done.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class Tutorial_Show_Enabler : public Component {
 public:
  Handle<GameObject> transformButton;  // with an animator
  Handle<GameObject> car;              // the player's car, with a rigid body

 private:
  void OnStart() override;
  void OnTriggerEnter(const Contact& contact) override;
};

}  // namespace zorv
