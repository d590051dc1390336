#pragma once
// Cut-scene trigger: a second after the lady walks in, she starts to fall.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class CutSceneCollision : public Component {
 private:
  void OnTriggerEnter(const Contact& contact) override;
  Sequence FallAfter(Handle<GameObject> lady);
};

}  // namespace zorv
