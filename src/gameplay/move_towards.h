#pragma once
// Moves its object towards a target at a steady speed, landing exactly on it.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class MoveTowards : public Component {
 public:
  Handle<GameObject> target;
  float speed = 1.0f;  // units per second

  void ChangeSpeed(float newSpeed);
  void ChangeTarget(Handle<GameObject> newTarget);

 private:
  void OnUpdate() override;
};

}  // namespace zorv
